// The GL, GR and GF conductor data of a TMD file, written chunk by chunk.
// After an output's flush the chunks it compressed are read back as stored
// (filter mask and bytes); at the next output a chunk whose value pairs are
// bit for bit those kept is written from those bytes, not compressed again.
// Deflate gives the same bytes for the same input, level and library, so the
// file holds what a fresh compression would: conductances that stay put for
// a whole run are compressed once per file.
#include <algorithm>
#include <cstring>

#include "results/h5_handles.hpp"
#include "results/tmd_layout.hpp"
#include "results/tmd_writer_impl.hpp"

namespace tnet::results::TmdThermalModelDataFile {

namespace L = layout;

namespace {

// Rows of one chunk of a conductor data dataset of N rows.
std::size_t chunk_rows(int n) { return std::min<std::size_t>(static_cast<std::size_t>(n), L::kRowChunk); }

// Writes rows [first, first + count) of PAIRS at output time index T.
void write_rows(std::span<const double> pairs, hid_t dataset, hsize_t t, std::size_t first, std::size_t count,
                int& status) {
  H5Space file_space(H5Dget_space(dataset));
  const hsize_t start[3] = {t, first, 0};
  const hsize_t shape[3] = {1, count, L::kConductorPair};
  if (!file_space.valid() ||
      H5Sselect_hyperslab(file_space.get(), H5S_SELECT_SET, start, nullptr, shape, nullptr) < 0) {
    status = -1;
    return;
  }
  H5Space memory(H5Screate_simple(3, shape, nullptr));
  if (!memory.valid() || H5Dwrite(dataset, H5T_NATIVE_DOUBLE, memory.get(), file_space.get(), H5P_DEFAULT,
                                  pairs.data() + first * L::kConductorPair) < 0)
    status = -1;
}

}  // namespace

void write_conductor_chunks(std::span<const double> pairs, hid_t dataset, int n, KeptConductorData& kept,
                            int& status) {
  if (n <= 0) return;
  hsize_t dims[3] = {0, 0, 0};
  {
    H5Space space(H5Dget_space(dataset));
    if (!space.valid() || H5Sget_simple_extent_dims(space.get(), dims, nullptr) < 0) {
      status = -1;
      return;
    }
  }
  const hsize_t t = dims[0];
  dims[0] = t + 1;
  if (H5Dset_extent(dataset, dims) < 0) {
    status = -1;
    return;
  }
  const std::size_t rows = chunk_rows(n);
  const std::size_t total = static_cast<std::size_t>(n);
  kept.chunks.resize((total + rows - 1) / rows);
  const bool comparable = kept.pairs.size() == pairs.size();
  // Runs of chunks to compress go out as one slab each.
  std::size_t run_first = 0, run_count = 0;
  auto flush_run = [&] {
    if (run_count > 0 && status == 0) write_rows(pairs, dataset, t, run_first, run_count, status);
    run_count = 0;
  };
  for (std::size_t c = 0; c < kept.chunks.size() && status == 0; ++c) {
    KeptChunk& chunk = kept.chunks[c];
    const std::size_t first = c * rows, count = std::min(rows, total - first);
    const std::size_t at = first * L::kConductorPair, words = count * L::kConductorPair;
    const bool same = comparable && chunk.held &&
                      std::memcmp(pairs.data() + at, kept.pairs.data() + at, words * sizeof(double)) == 0;
    chunk.to_read = !same;
    if (!same) {
      if (run_count == 0) run_first = first;
      run_count += count;
      continue;
    }
    flush_run();
    const hsize_t offset[3] = {t, first, 0};
    if (status == 0 && H5Dwrite_chunk(dataset, H5P_DEFAULT, chunk.filter_mask, offset, chunk.bytes.size(),
                                      chunk.bytes.data()) < 0)
      status = -1;
  }
  flush_run();
  if (status != 0) {
    kept = KeptConductorData{};
    return;
  }
  kept.pairs.assign(pairs.begin(), pairs.end());
  kept.time = t;
}

void keep_conductor_chunks(hid_t dataset, int n, KeptConductorData& kept, int& status) {
  const std::size_t rows = chunk_rows(n);
  for (std::size_t c = 0; c < kept.chunks.size() && status == 0; ++c) {
    KeptChunk& chunk = kept.chunks[c];
    if (!chunk.to_read) continue;
    chunk.to_read = false;
    chunk.held = false;
    const hsize_t offset[3] = {kept.time, c * rows, 0};
    hsize_t size = 0;
    if (H5Dget_chunk_storage_size(dataset, offset, &size) < 0) {
      status = -1;
      return;
    }
    chunk.bytes.resize(static_cast<std::size_t>(size));
    if (H5Dread_chunk(dataset, H5P_DEFAULT, offset, &chunk.filter_mask, chunk.bytes.data()) < 0) {
      status = -1;
      return;
    }
    chunk.held = true;
  }
}

}  // namespace tnet::results::TmdThermalModelDataFile
