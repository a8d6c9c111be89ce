// The listing: pages and their headers, the solution-status block, and the
// few helpers every listing writer shares.
//
// The listing is unit PRTINF(3) (6, standard output). It is written record by
// record; the first character of every record is its carriage-control
// character, written as data: " " on ordinary records, "1" alone on the record
// that starts a page, "+" on a record that prints over the one before, "@" on
// the lines of a message box. An empty record has no characters at all.
// PRTINF(1) is the page length, PRTINF(2) the lines used on the current page,
// PRTINF(4) the number of the next page.
//
// Everything the library prints on the listing goes through listing_write
// and listing_line; only the listing writer touches PRTINF(2) by counting.
#pragma once

#include <string_view>

#include "store/text.hpp"

namespace tnet {

// The product title of the page header, and the system's version as the page
// title, the GFF and CSV headers and the TMD file carry it (20 characters,
// blank-padded: the GFF and CSV headers and the TMD file carry all 20, the
// page title only up to the last non-blank).
inline constexpr std::string_view kProductTitle = "KORVEL-VRD Thermal";
inline constexpr std::string_view kVersionText = "10.4.3              ";
static_assert(kVersionText.size() == 20);

// Starts a new page: the "1" record, the title and date records and the
// HEADER text; PRTINF(2) becomes 9 (with a HEADER) or 7. A WIDTH outside
// 80..132 ends the run.
void PRPAGE();

// Prints the solution-status block of the solution kind in SOLVER, starting a
// new page first when 9 or fewer lines are left.
void PRHEAD();

// The edit descriptor (at most 14 characters, blank-padded, numbers written
// I2, e.g. "F10. 4", "1PE10. 3") with which a real X prints in W columns: Fw.d
// while it fits with D decimals, 1PE with S significant digits otherwise,
// "F" W ".0" for an undefined X. Callers pass W > D + 2 and S <= D + 1.
[[nodiscard]] FStr<14> LFMTR(int W, int D, int S, double X);

// The listing unit: PRTINF(3) once the print state is set, the fixed listing
// unit before that (messages of a store not yet started up).
[[nodiscard]] int listing_unit();
// Writes one record on the listing unit; nothing is counted. Every listing
// record goes through here or listing_line; a control character in it is
// written as "?".
void listing_write(std::string_view record);
// Writes one record on the listing unit and counts it in PRTINF(2).
void listing_line(std::string_view record);
// Adds lines to PRTINF(2), the one page-line count of the listing; the count
// stops at the largest (or smallest) integer.
void listing_count(long long lines);
// Starts a page (PRPAGE) when fewer than `lines` lines are left on this one.
void listing_need(int lines);

}  // namespace tnet
