// The model data file as records: the header, the master records and one
// section of numbered lists per submodel. This layer writes whatever it is
// given, so that tests can also build files that break the rules (a wrong
// version, a list out of order, a list kind that does not fit its items).
//
// Physical form: each record is a 4-byte little-endian byte count, the
// record's bytes and the same count again. Integers are 32-bit little-endian,
// reals 64-bit IEEE little-endian, characters single bytes padded with blanks.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tnet::mdb {

using Record = std::vector<unsigned char>;

// Builds one record item by item.
class RecordBuilder {
 public:
  RecordBuilder& i32(int32_t v);
  RecordBuilder& f64(double v);
  RecordBuilder& text(std::string_view s, std::size_t len);  // padded or cut to len
  Record take() { return std::move(buf_); }

 private:
  Record buf_;
};

enum class ItemType { Int, Real, Char };

inline constexpr int kVersion = 11;
inline constexpr int kDirectoryPairs = 290;
inline constexpr int kMultiBlockKind = 7;

// One numbered list: a header record (number, kind, size, spare) and its
// data record, or, when blocks is not empty, the multi-block form.
struct List {
  int number = 0;
  ItemType type = ItemType::Int;
  std::vector<int32_t> ints;
  std::vector<double> reals;
  std::vector<std::string> texts;  // Char items, each padded or cut to item_length
  int item_length = 1;

  // Item counts of the blocks of a multi-block list (kind 7); empty for an
  // ordinary list. The counts should add up to the list's items.
  std::vector<int> blocks;

  // Header words as written; unset means the value that fits the items.
  std::optional<int32_t> header_number, kind, size;
  int32_t spare = 0;

  int items() const;
  // Size word of an ordinary list holding the first n items from item first.
  int32_t size_of(int n) const;
};

List int_list(int number, std::vector<int32_t> v);
List real_list(int number, std::vector<double> v);
List char_list(int number, int item_length, std::vector<std::string> v);

struct Section {
  std::vector<List> lists;  // written in this order
  // The directory list: pairs (first record of the list counted from the
  // start of the file, records it takes) for lists 1..directory_pairs.
  // Entries of set override the computed ones (a second word of 0 marks a
  // list absent, anything else present).
  int directory_pairs = kDirectoryPairs;
  std::map<int, std::pair<int32_t, int32_t>> directory_set;
  std::optional<int32_t> directory_number;  // list number of the directory list (default: i)
  bool marker = true;                       // the marker record after the lists
  std::vector<Record> trailing;             // trailing section (not for the last submodel)
  bool trailing_marker = true;              // the marker after it (not for the last submodel)

  List* find(int number);
  const List* find(int number) const;
  void remove(int number);
  // Inserts or replaces, keeping ascending list numbers.
  void put(List l);
};

struct Header {
  std::string model_name;                  // 24 characters
  std::array<int32_t, 5> ints{};           // word 2: number of submodels
  std::string date = "01-JAN-2000 00:00";  // 17 characters
  std::string time = "00:00:00";           // 8 characters
  int32_t version = kVersion;
};

struct MasterEntry {
  int32_t level = 0;    // nesting level, 0 for the main model
  int32_t subtree = 1;  // size of the subtree with the submodel itself
  int32_t spare = 0;
};

struct File {
  Header header;
  std::vector<MasterEntry> master;
  std::vector<std::string> names;  // 24 characters each
  Record skipped1, skipped2;
  std::vector<Section> sections;
};

// The records of a file with a label for each ("header", "s2 list 14 data",
// "s1 marker" ...), so that tests can find and spoil one.
struct Encoded {
  std::vector<Record> records;
  std::vector<std::string> labels;
  // Index of the first record whose label is label; -1 when none.
  int find(std::string_view label) const;
  std::vector<unsigned char> bytes() const;
};

Encoded encode(const File& f);

// Frames records as the file holds them.
std::vector<unsigned char> frame(const std::vector<Record>& records);

void write_bytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);

// Deliberately broken files. Each damage instruction is a line of words:
//   version N | name TEXT | nsub N          header fields
//   swap S L1 L2     exchange the places of lists L1 and L2 of submodel S
//   drop S L         leave list L out while the directory still marks it
//   blocks S L C,C.. write list L as a multi-block list of these item counts
//   kind S L K       header kind word of list L
//   size S L N       header size word of list L
//   nomarker S       leave out the marker record after submodel S's lists
//   short S L [B]    cut B bytes (default 1) from the data record of list L
//   truncate N       keep the first N bytes (N < 0: drop the last -N)
// Throws std::invalid_argument for an instruction it does not know or a list that
// is not there.
std::vector<unsigned char> spoiled(File f, const std::vector<std::string>& specs);

// Label of a list's records in Encoded: "s<i> list <n> header", "... data",
// "... blocks", "... block <j> header", "... block <j> data".
std::string list_label(int submodel, int number, std::string_view part);

}  // namespace tnet::mdb
