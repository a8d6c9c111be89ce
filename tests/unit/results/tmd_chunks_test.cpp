// The stored chunks of the GL, GR and GF conductor data: whatever output
// time wrote them, and whether their values changed in between, every chunk
// holds exactly the bytes a fresh deflate of its values gives (zlib's
// compress2 at the file's level, the part of an edge chunk past the last
// row zero), and its values are those of its output time.
#include <gtest/gtest.h>
#include <hdf5.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "mdbwriter/model.hpp"
#include "results/results.hpp"
#include "results/tmd_writer.hpp"
#include "startup/loader/loader.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"
#include "support/user_entities.hpp"
#include "tmd_fixture.hpp"

namespace tnet {
namespace {

using test::H5Reader;
using test::kData;

constexpr int kNodes = 60;
constexpr int kGL = 1200;  // two chunks, the second an edge chunk
constexpr int kGR = 2500;  // three chunks
constexpr int kGF = 7;     // one edge chunk
constexpr hsize_t kRows = 1000;

// One chunk as the file stores it.
struct Stored {
  std::vector<unsigned char> bytes;
  std::uint32_t mask = 0;
};

// The chunk of output time T starting at row FIRST of dataset PATH.
Stored stored_chunk(const H5Reader& r, const std::string& path, hsize_t t, hsize_t first) {
  const hid_t d = H5Dopen2(r.id(), path.c_str(), H5P_DEFAULT);
  const hsize_t offset[3] = {t, first, 0};
  hsize_t size = 0;
  Stored s;
  EXPECT_GE(H5Dget_chunk_storage_size(d, offset, &size), 0);
  s.bytes.resize(size);
  EXPECT_GE(H5Dread_chunk(d, H5P_DEFAULT, offset, &s.mask, s.bytes.data()), 0);
  H5Dclose(d);
  return s;
}

// The chunk's values compressed afresh: the rows of the chunk, padded with
// zeros to its full size, through compress2 at level 1; stored raw when
// HDF5's optional filter was skipped.
std::vector<unsigned char> fresh_chunk(const std::vector<double>& values, std::size_t at, std::size_t rows,
                                       hsize_t chunk_rows, std::uint32_t mask) {
  std::vector<double> chunk(chunk_rows * 2, 0.0);
  std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(at), rows * 2, chunk.begin());
  const auto* raw = reinterpret_cast<const unsigned char*>(chunk.data());
  const uLong n = static_cast<uLong>(chunk.size() * sizeof(double));
  if (mask != 0) return {raw, raw + n};
  uLongf size = compressBound(n);
  std::vector<unsigned char> out(size);
  EXPECT_EQ(compress2(out.data(), &size, raw, n, 1), Z_OK);
  out.resize(size);
  return out;
}

// Every chunk of conductorDataGL/GR/GF in FILE against a fresh compression
// of the values the file returns for it.
void expect_fresh_chunks(const std::string& file) {
  H5Reader r(file);
  ASSERT_TRUE(r.ok()) << file;
  for (const char* kind : {"GL", "GR", "GF"}) {
    const std::string path = kData + "conductorData" + kind;
    const std::vector<hsize_t> shape = r.shape(path);
    ASSERT_EQ(shape.size(), 3u);
    const std::vector<double> values = r.reals(path);
    const hsize_t n = shape[1], chunk_rows = std::min(n, kRows);
    for (hsize_t t = 0; t < shape[0]; ++t)
      for (hsize_t first = 0; first < n; first += chunk_rows) {
        SCOPED_TRACE(file + " " + kind + " time " + std::to_string(t) + " row " + std::to_string(first));
        const Stored s = stored_chunk(r, path, t, first);
        const std::size_t at = static_cast<std::size_t>((t * n + first) * 2);
        EXPECT_EQ(s.bytes, fresh_chunk(values, at, std::min(chunk_rows, n - first), chunk_rows, s.mask));
      }
  }
}

// The pairs of output time T of one conductor data dataset.
std::vector<double> pairs_at(const std::string& file, const std::string& kind, std::size_t t) {
  H5Reader r(file);
  const std::string path = kData + "conductorData" + kind;
  const std::vector<double> all = r.reals(path);
  const std::size_t per_time = static_cast<std::size_t>(r.shape(path)[1]) * 2;
  return {all.begin() + static_cast<std::ptrdiff_t>(t * per_time),
          all.begin() + static_cast<std::ptrdiff_t>((t + 1) * per_time)};
}

class TmdChunks : public test::RuntimeTest {
 protected:
  // A model whose GL and GR data span several chunks; every conductor goes
  // from a node to one of higher number, so each is listed once.
  void load() {
    mdb::Model m("CHUNKS");
    mdb::Submodel& s = m.main();
    for (int n = 1; n <= kNodes; ++n) s.node(n, {.T = 20.0 + n, .C = 1.0, .label = "N" + std::to_string(n)});
    auto pair = [](int k) {
      const int a = k % (kNodes - 1) + 1;
      return std::pair{a, a + 1 + (k / (kNodes - 1)) % (kNodes - a)};
    };
    for (int k = 0; k < kGL; ++k) s.gl(pair(k).first, pair(k).second, 1.0 + 1e-3 * k);
    for (int k = 0; k < kGR; ++k) s.gr(pair(k).first, pair(k).second, 1e-4 * (1.0 + (k % 1009) / 1009.0));
    for (int k = 0; k < kGF; ++k) s.gf(pair(k).first, pair(k).second, 0.5 + k);
    m.dystor_base = 200000;
    m.write("CHUNKS.MDB");
    const auto flags = m.flags();
    ModelStore& st = store();
    for (int k = 1; k <= 41; ++k) st.FLAGS(k) = flags[static_cast<std::size_t>(k - 1)];
    test::set_user_entities({.per_kind = 2});
    st.allocate();
    st.JOBINF.model = "CHUNKS";
    int ierr = -1;
    SCOMLD(10, ierr);
    ASSERT_EQ(ierr, 0);
    cc::MODEL() = 1;
  }
  static void write_at(double time) {
    cc::TIMEN() = time;
    DMPTMD(" ", "NODES, CONDUCTORS", 1, " ");
  }
  static void case_output(int icase, double time) {
    run_state().par.ICASE = icase;
    run_state().par.CASEBASE = "CHUNKS_CASE" + std::to_string(icase);
    cc::PARNAM() = "CASE";
    cc::TIMEN() = time;
    PARWRT("OUTPUTS");
  }
  static void close_all() { results::TmdThermalModelDataFile::tmdcloseall(); }
};

TEST_F(TmdChunks, UnchangedConductorsKeepTheirChunksFromOneOutputToTheNext) {
  load();
  for (int k = 0; k < 4; ++k) {
    store().TEMP(1) += 1.0;  // the node data change, the conductors do not
    write_at(10.0 * k);
  }
  close_all();
  expect_fresh_chunks("CHUNKS.TMD");
  for (const char* kind : {"GL", "GR", "GF"})
    EXPECT_EQ(pairs_at("CHUNKS.TMD", kind, 3), pairs_at("CHUNKS.TMD", kind, 0)) << kind;
}

// A value in the middle GR chunk, a GL status letter in the edge chunk and
// a GF value change between outputs: those chunks hold the new values, the
// others stay as they were, and every chunk is a fresh compression.
TEST_F(TmdChunks, AChangedValueOrStatusIsWrittenAnew) {
  load();
  ModelStore& s = store();
  write_at(0);
  write_at(10);
  s.GRAD(1500) = 123.25;
  s.GLST(kGL) = 'N';
  write_at(20);
  s.GFLO(1) *= 2.0;
  write_at(30);
  s.GLST(kGL) = 'A';  // back as it was at first
  write_at(40);
  close_all();
  expect_fresh_chunks("CHUNKS.TMD");

  auto count = [](const std::vector<double>& v, double x) { return std::count(v.begin(), v.end(), x); };
  EXPECT_EQ(count(pairs_at("CHUNKS.TMD", "GR", 1), 123.25), 0);
  EXPECT_EQ(count(pairs_at("CHUNKS.TMD", "GR", 2), 123.25), 1);
  EXPECT_EQ(count(pairs_at("CHUNKS.TMD", "GR", 4), 123.25), 1);
  const auto gl = [](std::size_t t) { return pairs_at("CHUNKS.TMD", "GL", t); };
  EXPECT_EQ(count(gl(1), -2.0), 0);
  EXPECT_EQ(count(gl(2), -2.0), 1);
  EXPECT_EQ(count(gl(3), -2.0), 1);
  EXPECT_EQ(gl(4), gl(0));
  EXPECT_NE(pairs_at("CHUNKS.TMD", "GF", 3), pairs_at("CHUNKS.TMD", "GF", 2));
  EXPECT_EQ(pairs_at("CHUNKS.TMD", "GF", 4), pairs_at("CHUNKS.TMD", "GF", 3));
}

// Each per-case file, and each new solution under a base name, starts with
// nothing kept: its chunks are compressed from its own values, also when
// the values changed between the last output of one file and the first of
// the next.
TEST_F(TmdChunks, EachNewFileStartsAfresh) {
  load();
  run_state().par.ITMD = 1;
  run_state().par.TMDENT = "NODES(T), CONDUCTORS";
  ModelStore& s = store();
  case_output(1, 0);
  write_at(0);
  case_output(1, 10);
  write_at(10);
  s.GRAD(10) = 7.5;
  case_output(2, 0);
  write_at(0);  // a new solution: CHUNKS.TMD2
  case_output(2, 10);
  write_at(10);
  const auto& kept = results::TmdThermalModelDataFile::file_state(results::kCaseFileIndex).kept;
  EXPECT_FALSE(kept[1].chunks.empty());
  close_all();
  EXPECT_TRUE(kept[1].chunks.empty() && kept[1].pairs.empty());
  for (const char* file : {"CHUNKS_CASE1.TMD", "CHUNKS_CASE2.TMD", "CHUNKS.TMD", "CHUNKS.TMD2"}) {
    expect_fresh_chunks(file);
    EXPECT_EQ(pairs_at(file, "GR", 1), pairs_at(file, "GR", 0)) << file;
  }
  EXPECT_EQ(pairs_at("CHUNKS_CASE2.TMD", "GR", 0), pairs_at("CHUNKS.TMD2", "GR", 0));
  EXPECT_NE(pairs_at("CHUNKS_CASE2.TMD", "GR", 0), pairs_at("CHUNKS_CASE1.TMD", "GR", 0));
}

}  // namespace
}  // namespace tnet
