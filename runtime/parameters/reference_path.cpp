/*
 * Resolves the leading submodel path of a reference through LSMINT over the store's submodel
 * directory, relative to MODEL; a reference with no ":" outside quotes stays whole in MODEL.
 */
#include "diagnostics/search.hpp"
#include "diagnostics/strings.hpp"
#include "model/selection.hpp"
#include "parameters/reference_path_impl.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

bool resolve_reference_path(std::string_view REF, int MODEL, int& M, std::string_view& REST) {
  const int last = STRLNA(REF);
  const std::string_view ref = REF.substr(0, static_cast<std::size_t>(last));
  M = MODEL;
  REST = ref;
  int colon = 0;
  SQNDEX(ref, ":", colon);
  if (colon == 0) return true;
  ModelStore& s = store();
  int pos = 1, ierr = 0;
  LSMINT(s.MDIR, mdir::kRows, s.FLAGS(flag::kSubmodels), 0, MODEL, s.NAMM, ref, last, pos, M, ierr);
  if (ierr != 0) return false;
  // pos comes back 1-based at the first character after the path.
  REST = ref.substr(static_cast<std::size_t>(pos - 1));
  return true;
}

}  // namespace tnet
