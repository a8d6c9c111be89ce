// TMDMOD loaded into the store in-process, as its program would load it,
// and small readers of the files written, through HDF5's own API.
#pragma once

#include <hdf5.h>

#include <string>
#include <vector>

#include "startup/loader/loader.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/boxes.hpp"
#include "support/harness.hpp"
#include "support/user_entities.hpp"
#include "tmd/model.hpp"

namespace tnet::test {

// Builds TMDMOD, writes its MDB, copies its flags into the store and sets the user entities before
// `allocate`, then fills JOBINF and loads through SCOMLD. The listing lines that `boxes()` splits
// come from the `listing_` of RuntimeTest.
class TmdTest : public RuntimeTest {
 protected:
  // Loads TMDMOD; with user defined entities (two real, one integer, one
  // character) unless `plain`.
  void load(bool plain = false, const TmdRun& run = {}) {
    mdb::Model m("TMDMOD");
    describe_tmd(m, run);
    m.write("TMDMOD.MDB");
    const auto flags = m.flags();
    ModelStore& s = store();
    // FLAGS counts from 1 and the vector from 0, so FLAGS(k) takes flags[k-1]: FLAGS(1) gets
    // flags[0] and FLAGS(41) gets flags[40].
    for (int k = 1; k <= 41; ++k) s.FLAGS(k) = flags[static_cast<std::size_t>(k - 1)];
    UserEntities entities{.per_kind = 2};
    // The designated initializer replaces the whole struct, so a non-plain load has named lists
    // and per_kind at its default value, not 2.
    if (!plain) entities = {.real = {"TPLUS", "TPLUS_HALF_ENTITY1"}, .integer = {"COUNT"}, .text = {"NOTE"}};
    set_user_entities(entities);
    s.allocate();
    s.JOBINF.model = "TMDMOD";
    // These values are fixed, so anything taken from JOBINF's date and time is the same from one
    // run to the next.
    s.JOBINF.date = "01-JAN-2000 00:00";
    s.JOBINF.time = "12:34:56";
    int ierr = -1;
    // ierr starts at -1, so a load that never sets it fails the assertion instead of passing on 0.
    SCOMLD(10, ierr);
    ASSERT_EQ(ierr, 0);
    cc::MODEL() = 1;
  }

  std::vector<Box> boxes() { return boxes_in(listing_.lines()); }
};

// A file opened read-only for the checks; closed with its reader.
class H5Reader {
 public:
  // `file_` is negative when the open fails; `ok()` and the destructor both test for that. Copying
  // is deleted so the handle is closed only once.
  explicit H5Reader(const std::string& name) : file_(H5Fopen(name.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT)) {}
  ~H5Reader() {
    if (file_ >= 0) H5Fclose(file_);
  }
  H5Reader(const H5Reader&) = delete;
  H5Reader& operator=(const H5Reader&) = delete;
  bool ok() const { return file_ >= 0; }
  bool has(const std::string& path) const { return H5Lexists(file_, path.c_str(), H5P_DEFAULT) > 0; }

  // Returns one extent per dimension, outermost first; the conductor data read in the chunk tests
  // give [times, rows, 2].
  std::vector<hsize_t> shape(const std::string& path) const {
    const hid_t d = H5Dopen2(file_, path.c_str(), H5P_DEFAULT);
    const hid_t sp = H5Dget_space(d);
    std::vector<hsize_t> dims(static_cast<std::size_t>(H5Sget_simple_extent_ndims(sp)));
    H5Sget_simple_extent_dims(sp, dims.data(), nullptr);
    H5Sclose(sp);
    H5Dclose(d);
    return dims;
  }
  template <class T>
  std::vector<T> read(const std::string& path, hid_t type) const {
    // `n` is the product of the extents, so a rank-0 dataset gives one element and any zero extent
    // gives an empty vector, with no H5Dread call.
    std::size_t n = 1;
    for (hsize_t e : shape(path)) n *= e;
    std::vector<T> v(n);
    const hid_t d = H5Dopen2(file_, path.c_str(), H5P_DEFAULT);
    if (n > 0) H5Dread(d, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, v.data());
    H5Dclose(d);
    return v;
  }
  std::vector<double> reals(const std::string& path) const { return read<double>(path, H5T_NATIVE_DOUBLE); }
  std::vector<int> ints(const std::string& path) const { return read<int>(path, H5T_NATIVE_INT); }
  // The elements of a string dataset as stored (its own type).
  std::vector<std::string> texts(const std::string& path) const {
    // Reads with the dataset's own type and cuts the buffer into slices of that type's size, so
    // fixed-length strings keep their padding.
    const hid_t d = H5Dopen2(file_, path.c_str(), H5P_DEFAULT);
    const hid_t t = H5Dget_type(d);
    const std::size_t size = H5Tget_size(t);
    std::size_t n = 1;
    for (hsize_t e : shape(path)) n *= e;
    std::string all(n * size, '\0');
    if (n > 0) H5Dread(d, t, H5S_ALL, H5S_ALL, H5P_DEFAULT, all.data());
    H5Tclose(t);
    H5Dclose(d);
    std::vector<std::string> v;
    for (std::size_t i = 0; i < n; ++i) v.push_back(all.substr(i * size, size));
    return v;
  }
  std::string attribute(const std::string& object, const std::string& name) const {
    const hid_t a = H5Aopen_by_name(file_, object.c_str(), name.c_str(), H5P_DEFAULT, H5P_DEFAULT);
    const hid_t t = H5Aget_type(a);
    // The string is as long as the attribute type's size, so any padding or terminator in the
    // stored value stays in it.
    std::string v(H5Tget_size(t), '\0');
    H5Aread(a, t, v.data());
    H5Tclose(t);
    H5Aclose(a);
    return v;
  }
  hid_t id() const { return file_; }

 private:
  hid_t file_;
};

inline const std::string kSet = "/AnalysisSet1/";
inline const std::string kData = "/AnalysisSet1/DataGroup1/";

}  // namespace tnet::test

namespace tnet::test {

// Pads s with blanks to n characters, e.g. ("AB", 5) gives "AB   "; n must be at least s.size().
inline std::string text_padded(const std::string& s, std::size_t n) {
  return s + std::string(n - s.size(), ' ');
}

}  // namespace tnet::test
