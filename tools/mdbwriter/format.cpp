/*
 * Turns a File into labelled records and then into framed bytes. encode writes the header, master
 * directory, names and two skipped records. For each section it then writes a directory header and
 * directory list, that section's list records, a marker and, except after the last section,
 * trailing records. Each list is encoded into a scratch Out first, because its record positions
 * must be known before the directory that precedes it is written. Labels travel in step with
 * records in Encoded, so callers can find a record by name, and frame wraps each record in its
 * byte count.
 */
#include "mdbwriter/format.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace tnet::mdb {

RecordBuilder& RecordBuilder::i32(int32_t v) {
  // The unsigned cast turns negatives into two's complement, so -1 becomes FF FF FF FF, lowest
  // byte first.
  const auto u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) buf_.push_back(static_cast<unsigned char>(u >> (8 * k)));
  return *this;
}

RecordBuilder& RecordBuilder::f64(double v) {
  uint64_t u;
  // Copies the double's bit pattern unchanged, then writes it lowest byte first.
  std::memcpy(&u, &v, sizeof u);
  for (int k = 0; k < 8; ++k) buf_.push_back(static_cast<unsigned char>(u >> (8 * k)));
  return *this;
}

RecordBuilder& RecordBuilder::text(std::string_view s, std::size_t len) {
  // Pads with blanks or cuts, e.g. text("AB", 4) writes A, B and two blanks.
  for (std::size_t i = 0; i < len; ++i) buf_.push_back(static_cast<unsigned char>(i < s.size() ? s[i] : ' '));
  return *this;
}

int List::items() const {
  switch (type) {
    case ItemType::Int:
      return static_cast<int>(ints.size());
    case ItemType::Real:
      return static_cast<int>(reals.size());
    case ItemType::Char:
      return static_cast<int>(texts.size());
  }
  // Reached only when type holds a value outside the enumerators.
  return 0;
}

int32_t List::size_of(int n) const {
  switch (type) {
    case ItemType::Int:
      // Reals count twice and char items their length, e.g. 3 reals give 6 and 3 texts of length 8
      // give 24.
      return n;
    case ItemType::Real:
      return 2 * n;
    case ItemType::Char:
      return n * item_length;
  }
  return 0;
}

List int_list(int number, std::vector<int32_t> v) {
  List l;
  l.number = number;
  l.type = ItemType::Int;
  l.ints = std::move(v);
  return l;
}

List real_list(int number, std::vector<double> v) {
  List l;
  l.number = number;
  l.type = ItemType::Real;
  l.reals = std::move(v);
  return l;
}

List char_list(int number, int item_length, std::vector<std::string> v) {
  List l;
  l.number = number;
  l.type = ItemType::Char;
  l.item_length = item_length;
  l.texts = std::move(v);
  return l;
}

List* Section::find(int number) {
  for (List& l : lists)
    if (l.number == number) return &l;
  return nullptr;
}

const List* Section::find(int number) const {
  for (const List& l : lists)
    if (l.number == number) return &l;
  return nullptr;
}

void Section::remove(int number) {
  // Removes every list with that number, not only the first.
  lists.erase(std::remove_if(lists.begin(), lists.end(), [&](const List& l) { return l.number == number; }),
              lists.end());
}

void Section::put(List l) {
  remove(l.number);
  // Inserts before the first larger number, e.g. putting 5 into 1,3,7 gives 1,3,5,7; order holds
  // only if the lists were ascending already.
  auto at = std::find_if(lists.begin(), lists.end(), [&](const List& x) { return x.number > l.number; });
  lists.insert(at, std::move(l));
}

int Encoded::find(std::string_view label) const {
  for (std::size_t i = 0; i < labels.size(); ++i)
    if (labels[i] == label) return static_cast<int>(i);
  return -1;
}

// Framing adds a byte count before and after each record.
std::vector<unsigned char> Encoded::bytes() const { return frame(records); }

// list_label(2, 14, "data") gives "s2 list 14 data".
std::string list_label(int submodel, int number, std::string_view part) {
  return "s" + std::to_string(submodel) + " list " + std::to_string(number) + " " + std::string(part);
}

namespace {

Record header4(int32_t a, int32_t b, int32_t c, int32_t d) {
  return RecordBuilder().i32(a).i32(b).i32(c).i32(d).take();
}

// Items first .. first + n - 1 (0-based first) of a list as one data record.
Record data_record(const List& l, int first, int n) {
  RecordBuilder r;
  // No bounds check: the caller must keep first + n within the items, as encode_list does with its
  // clamp.
  for (int k = first; k < first + n; ++k) {
    switch (l.type) {
      case ItemType::Int:
        r.i32(l.ints[static_cast<std::size_t>(k)]);
        break;
      case ItemType::Real:
        r.f64(l.reals[static_cast<std::size_t>(k)]);
        break;
      case ItemType::Char:
        r.text(l.texts[static_cast<std::size_t>(k)], static_cast<std::size_t>(l.item_length));
        break;
    }
  }
  return r.take();
}

struct Out {
  Encoded e;
  // Pushes record and label together so both vectors keep the same index.
  void add(Record r, std::string label) {
    e.records.push_back(std::move(r));
    e.labels.push_back(std::move(label));
  }
};

void encode_list(Out& out, int s, const List& l) {
  const int n = l.items();
  // header_number and size override the header words only; labels and the directory still use
  // l.number.
  const int32_t number = l.header_number.value_or(l.number);
  if (l.blocks.empty()) {
    out.add(header4(number, l.kind.value_or(0), l.size.value_or(l.size_of(n)), l.spare),
            list_label(s, l.number, "header"));
    out.add(data_record(l, 0, n), list_label(s, l.number, "data"));
    return;
  }
  out.add(header4(number, l.kind.value_or(kMultiBlockKind), l.size.value_or(l.size_of(n)), l.spare),
          list_label(s, l.number, "header"));
  out.add(RecordBuilder().i32(static_cast<int32_t>(l.blocks.size())).take(),
          list_label(s, l.number, "blocks"));
  int first = 0;
  for (std::size_t j = 0; j < l.blocks.size(); ++j) {
    // Clamping to the items left keeps data_record in range while the block header still reports
    // the requested count; with 5 items and blocks 3,4 the second block writes 2 items but a size
    // for 4, and negative counts write none.
    const int m = std::clamp(l.blocks[j], 0, std::max(0, n - first));
    const std::string b = "block " + std::to_string(j + 1);
    out.add(header4(static_cast<int32_t>(j + 1), 0, l.size_of(l.blocks[j]), 0),
            list_label(s, l.number, b + " header"));
    out.add(data_record(l, first, m), list_label(s, l.number, b + " data"));
    first += m;
  }
}

}  // namespace

Encoded encode(const File& f) {
  Out out;
  {
    RecordBuilder r;
    r.text(f.header.model_name, 24);
    for (int32_t v : f.header.ints) r.i32(v);
    r.text(f.header.date, 17).text(f.header.time, 8).i32(f.header.version);
    out.add(r.take(), "header");
  }
  {
    RecordBuilder r;
    for (const MasterEntry& m : f.master) r.i32(m.level).i32(m.subtree).i32(m.spare);
    out.add(r.take(), "master directory");
  }
  {
    RecordBuilder r;
    for (const std::string& n : f.names) r.text(n, 24);
    out.add(r.take(), "names");
  }
  out.add(f.skipped1, "skipped 1");
  out.add(f.skipped2, "skipped 2");

  // Sections are numbered from 1 in labels and in the default directory number.
  for (std::size_t si = 0; si < f.sections.size(); ++si) {
    const Section& sec = f.sections[si];
    const int s = static_cast<int>(si) + 1;
    // The lists first, to know where each begins.
    Out lists;
    std::map<int, std::pair<int32_t, int32_t>> dir;
    // Directory entries are 1-based record numbers: with 5 records written, base is 7, the
    // directory header and list are records 6 and 7, and the first list header is record 8 (base +
    // 0 + 1).
    const auto base = static_cast<int32_t>(out.e.records.size()) + 2;  // after the directory list
    for (const List& l : sec.lists) {
      const auto start = static_cast<int32_t>(lists.e.records.size());
      encode_list(lists, s, l);
      // The second word is the number of records the list took: 2 for an ordinary list, 2 plus
      // twice the block count for a multi-block one. A repeated list number keeps the last entry.
      dir[l.number] = {base + start + 1, static_cast<int32_t>(lists.e.records.size()) - start};
    }
    // Applied after the computed entries so that tests can describe lists that are absent or
    // placed elsewhere.
    for (const auto& [k, v] : sec.directory_set) dir[k] = v;
    const int pairs = std::max(0, sec.directory_pairs);
    RecordBuilder d;
    // Only numbers 1 to pairs are written; a missing one gets 0 0, and a list numbered higher gets
    // no entry.
    for (int k = 1; k <= pairs; ++k) {
      auto it = dir.find(k);
      if (it == dir.end()) {
        d.i32(0).i32(0);
      } else {
        d.i32(it->second.first).i32(it->second.second);
      }
    }
    out.add(header4(sec.directory_number.value_or(s), 0, 2 * pairs, 0),
            "s" + std::to_string(s) + " directory header");
    out.add(d.take(), "s" + std::to_string(s) + " directory");
    for (std::size_t k = 0; k < lists.e.records.size(); ++k)
      out.add(std::move(lists.e.records[k]), lists.e.labels[k]);
    if (sec.marker) out.add(header4(-1, 0, 0, 0), "s" + std::to_string(s) + " marker");
    // Trailing records and their marker are written only between sections, never after the last
    // one.
    if (si + 1 < f.sections.size()) {
      for (std::size_t k = 0; k < sec.trailing.size(); ++k)
        out.add(sec.trailing[k], "s" + std::to_string(s) + " trailing " + std::to_string(k + 1));
      if (sec.trailing_marker) out.add(header4(-1, 0, 0, 0), "s" + std::to_string(s) + " trailing marker");
    }
  }
  return std::move(out.e);
}

std::vector<unsigned char> frame(const std::vector<Record>& records) {
  std::vector<unsigned char> b;
  auto put = [&](uint32_t n) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(n >> (8 * k)));
  };
  for (const Record& r : records) {
    // A 12-byte record becomes 20 bytes: 0C 00 00 00, the data, and 0C 00 00 00 again.
    const auto n = static_cast<uint32_t>(r.size());
    put(n);
    b.insert(b.end(), r.begin(), r.end());
    put(n);
  }
  return b;
}

void write_bytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot open " + path.string() + " for writing");
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream is checked both after opening and after the write, so a short write is reported as
  // well.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace tnet::mdb
