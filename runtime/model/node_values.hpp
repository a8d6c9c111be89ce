// Node values offered to model code: one value set for a selection of nodes
// (SETNDR), running extremes and their times kept in user defined entities
// (STORMM), and the initial state of selected fluid nodes (FINITS).
#pragma once

#include <string_view>

namespace tnet {

// Sets real node entity ZENT (a fixed code 2-23, 25-28, 30-35 or a real user
// defined entity) to VALUE for every thermal and then every fluid node of
// MODEL's scope that ZLABEL selects, where the node's kind carries it. An
// unknown or non-real entity, or an illegal model number, is a FAILURE box
// and sets nothing.
void SETNDR(std::string_view ZLABEL, std::string_view ZENT, double VALUE, int MODEL);

// For every thermal node and then every fluid node that carries ZENT, keeps
// the running minimum of ZENT in ZMIN with its time (TIMEN) in ZTMIN and the
// running maximum in ZMAX with its time in ZTMAX (strict comparisons: of
// equal values the earlier time stays). ZMIN and ZMAX are user defined
// entities of ZENT's kind, ZTMIN and ZTMAX real ones; anything else is a
// FAILURE box and stores nothing.
void STORMM(std::string_view ZENT, std::string_view ZMIN, std::string_view ZTMIN, std::string_view ZMAX,
            std::string_view ZTMAX);

// Completes the initial fluid state of every fluid node of MODEL's scope
// that ZLABEL selects. Borrows as many WORKI words as the model has fluid
// nodes (too few: FATAL ERROR) for the node list.
void FINITS(std::string_view ZLABEL, int MODEL);

}  // namespace tnet
