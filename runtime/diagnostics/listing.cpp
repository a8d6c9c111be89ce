// Listing records, page checks and the page header (PRPAGE).
#include "diagnostics/listing.hpp"

#include <algorithm>
#include <climits>
#include <string>

#include "diagnostics/edit.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/strings.hpp"
#include "io/units.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"

namespace tnet {

// The listing goes to the unit in PRTINF(3), or to unit::kListing when that is 0.
int listing_unit() {
  const int unit = store().PRTINF(3);
  return unit != 0 ? unit : unit::kListing;
}

// Writes one record without counting it as a used line; listing_line writes and counts.
void listing_write(std::string_view record) {
  // A user's text in a record (a folder's name, a label, a title) may hold
  // control characters: they show as "?", never raw on the terminal.
  if (std::any_of(record.begin(), record.end(), is_control)) {
    (void)io::write(listing_unit(), printable(record));
    return;
  }
  (void)io::write(listing_unit(), record);
}

void listing_line(std::string_view record) {
  listing_write(record);
  listing_count(1);
}

// PRTINF(2) holds the lines used on the current page; the sum is clamped to the int range, so a
// huge count cannot overflow.
void listing_count(long long lines) {
  int& used = store().PRTINF(2);
  used = static_cast<int>(std::clamp<long long>(used + lines, INT_MIN, INT_MAX));
}

void listing_need(int lines) {
  const Block<int>& p = store().PRTINF;
  // A new page starts when the lines left (PRTINF(1) minus PRTINF(2)) are fewer than asked: 60 and
  // 58 leave 2, so asking for 3 calls PRPAGE.
  if (static_cast<long long>(p(1)) - p(2) < lines) PRPAGE();
}

void PRPAGE() {
  ModelStore& s = store();
  const int width = cc::WIDTH();
  // The width is checked before the page mark and header are written.
  if (width < 80 || width > 132) {
    fatal("Page width outside allowable limits@Control constant WIDTH should be between 80 and 132", 1,
          "PRPAGE");
  }
  const std::string_view version = text::rtrim(kVersionText);
  const int l = static_cast<int>(version.size());

  listing_write("1");

  edit::Record title;
  title.A(" ").A(kProductTitle).X(2).A(version).X(width - l - 30).A("Page ").I(5, s.PRTINF(4));
  listing_write(title.str());

  edit::Record date;
  date.A(" ").A(s.JOBINF.date.view()).X(2).A(s.JOBINF.time.view()).X(width - 51).A(24, s.JOBINF.model.trim());
  listing_write(date.str());

  listing_write("");
  const TextRef header = cc::HEADER();
  if (!header.blank()) {
    listing_write(" " + header.str());
    for (int i = 0; i < 4; ++i) listing_write("");
    // Nine lines used: the "1" record, title, date, a blank, the header and four blanks; without a
    // header there are seven.
    s.PRTINF(2) = 9;
  } else {
    for (int i = 0; i < 3; ++i) listing_write("");
    s.PRTINF(2) = 7;
  }
  // The page number stops at INT_MAX instead of overflowing.
  if (s.PRTINF(4) < INT_MAX) s.PRTINF(4) += 1;
}

}  // namespace tnet
