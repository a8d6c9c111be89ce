// Small owners of HDF5 ids for the objects the TMD writer makes and drops
// within one routine (property lists, dataspaces, datatypes, attributes,
// descriptive datasets). The id is closed when the owner goes out of scope;
// a failed close is not reported, as the status of the routine already
// tells what went wrong.
#pragma once

#include <hdf5.h>

#include <utility>

namespace tnet::results {

template <herr_t (*Close)(hid_t)>
class H5Owned {
 public:
  H5Owned() = default;
  explicit H5Owned(hid_t id) : id_(id) {}
  ~H5Owned() { reset(); }
  H5Owned(const H5Owned&) = delete;
  H5Owned& operator=(const H5Owned&) = delete;
  H5Owned(H5Owned&& o) noexcept : id_(std::exchange(o.id_, H5I_INVALID_HID)) {}
  H5Owned& operator=(H5Owned&& o) noexcept {
    if (this != &o) {
      reset();
      id_ = std::exchange(o.id_, H5I_INVALID_HID);
    }
    return *this;
  }

  hid_t get() const { return id_; }
  // Hands the id over to the caller, who closes it.
  [[nodiscard]] hid_t release() { return std::exchange(id_, H5I_INVALID_HID); }
  bool valid() const { return id_ >= 0; }
  void reset(hid_t id = H5I_INVALID_HID) {
    if (id_ >= 0) (void)Close(id_);
    id_ = id;
  }

 private:
  hid_t id_ = H5I_INVALID_HID;
};

using H5PropList = H5Owned<H5Pclose>;
using H5Space = H5Owned<H5Sclose>;
using H5Type = H5Owned<H5Tclose>;
using H5Attribute = H5Owned<H5Aclose>;
using H5Dataset = H5Owned<H5Dclose>;

}  // namespace tnet::results
