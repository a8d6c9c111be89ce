// Node groups: the nodes that ZLABEL selects in a model scope (above 0: the
// submodel and its descendants; below 0: that submodel alone). The group
// functions reduce one real node entity over a group; PRTGRP prints, on a
// new page, a group's temperature extremes, load totals and the heat that
// flows into it from the rest of the model.
#pragma once

#include <span>
#include <string_view>

#include "store/text.hpp"

namespace tnet {

// Maximum, minimum and sum of real node entity ZENT (a fixed code 2-23,
// 25-28, 30-35 or a real user defined entity) over the group's nodes that
// carry it, undefined values skipped. The undefined value (after a FAILURE
// box) when the entity is refused, no node has a value, the model number is
// illegal or the selection fails.
[[nodiscard]] double GRPMAX(std::string_view ZLABEL, std::string_view ZENT, int MODEL);
[[nodiscard]] double GRPMIN(std::string_view ZLABEL, std::string_view ZENT, int MODEL);
[[nodiscard]] double GRPSUM(std::string_view ZLABEL, std::string_view ZENT, int MODEL);

// Offered to model code: the summary of the group on a new listing page.
void PRTGRP(std::string_view ZLABEL, int MODEL);

// Removes from B(1..NB) every value that also occurs in A(1..NA) (both
// ascending) and closes the gaps; NB becomes the new length, IFOUND 1 when
// a value was common.
void LGPCMP(std::span<const int> A, int NA, std::string_view ROUTIN, int IREMOVE, std::span<int> B, int& NB,
            int& IFOUND);

// Heat into the group GROUP(1..N) from the outside nodes OUTS(1..NC)
// through active conductors: LSBNDF of type ITYPE (1 GL, 2 GR), LNDFFX of
// GF conductors, LNDMFX through mass flow links (enthalpy). The store's
// sequences are read directly. IERR 0, or 1 after a FAILURE box.
[[nodiscard]] double LSBNDF(int ITYPE, std::span<const int> GROUP, std::span<const int> OUTS, int N, int NC,
                            int& IERR, std::string_view ROUTIN);
[[nodiscard]] double LNDFFX(std::span<const int> GROUP, std::span<const int> OUTS, int N, int NC, int& IERR,
                            std::string_view ROUTIN);
[[nodiscard]] double LNDMFX(std::span<const int> GROUP, std::span<const int> OUTS, int N, int NC, int& IERR,
                            std::string_view ROUTIN);

// The heat that conductor value G of type ITYPE carries from internal node
// N2 to internal node N1 (types 1 and 3 linear, 2 radiative; 0 otherwise).
void LSHTFX(double G, int ITYPE, int N1, int N2, double& FLUX);

// The status letter of conductor ICOND of type ITYPE (1 GL, 2 GR, 3 GF,
// 4 GV, 5 and 6 mass flow links); a blank for any other type.
[[nodiscard]] char CNSTAT(int ITYPE, int ICOND);

// The edit descriptor of summary values from FORMAT: its first 8 characters
// when the "." stands 2 or 3 after the last of the first E, F, G and D;
// else "F10.2".
void LSBLFM(std::string_view FORMAT, FStr<8>& EDIT);

}  // namespace tnet
