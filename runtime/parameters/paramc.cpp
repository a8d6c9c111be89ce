// PARAMC: the statements of one parameter case, read one by one (PARRD) and
// handed to the applier of the kind of reference they name.
#include <algorithm>
#include <string>

#include "diagnostics/messages.hpp"
#include "model/entities.hpp"
#include "model/selection.hpp"
#include "parameters/arrays.hpp"
#include "parameters/conductors.hpp"
#include "parameters/constants_impl.hpp"
#include "parameters/node_changes_impl.hpp"
#include "parameters/reference_class_impl.hpp"
#include "parameters/statements.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

constexpr std::size_t kReference = 256;  // references go to the appliers in 256 characters
constexpr std::size_t kMessage = 256;

void failure(std::string_view head, std::string_view statement, int number) {
  std::string text = std::string(head) + message_value(statement);
  if (text.size() > kMessage) text.resize(kMessage);
  SETERX(text, 3, number, "PARAMC");
}

// GET: the submodel the path TEXT names from the main model ("0": the main
// model itself); false when it names none. A text that is not wholly read as
// a path (one that begins with "(", for instance) names none either.
bool get_submodel(std::string_view text, int& model) {
  model = 1;
  if (text == "0") return true;
  const std::string path = std::string(text) + ":";
  const int last = static_cast<int>(path.size());
  ModelStore& s = store();
  int pos = 1, m = 1, ierr = 0;
  LSMINT(s.MDIR, mdir::kRows, s.FLAGS(flag::kSubmodels), 0, 1, s.NAMM, path, last, pos, m, ierr);
  if (ierr != 0 || pos != last + 1) return false;
  model = m;
  return true;
}

// ON and OFF: the conductor reference from its "(" on, or from the
// character after a ":" before it; the entity is the code in front of it.
// False when the text has no "(".
bool switch_conductors(std::string_view key, std::string_view text, int model, int& status) {
  std::size_t p = text.find('(');
  if (p == std::string_view::npos) return false;
  const std::size_t colon = text.find(':');
  if (colon < p) p = colon + 1;
  FStr<24> name;
  int code = 0, length = 0;
  ENTFND(text.substr(0, p), name.ref(), code, length);
  PARCND("CHANGE", code, text::padded(text.substr(p), kReference), key, model, status);
  return true;
}

// CHANGE and SCALE: the reference before the LAST separator ("=", "*"),
// the value after it. False when there is no separator.
bool change_values(std::string_view key, std::string_view text, int model, int& status) {
  const std::size_t k = text.rfind(text::equal(key, "CHANGE") ? '=' : '*');
  if (k == std::string_view::npos) return false;
  const std::string_view ref = text::rtrim(text.substr(0, k));
  const std::string_view value = text::rtrim(text.substr(k + 1));
  const ReferenceClass c = classify_reference(ref);
  switch (c.kind) {
    case ReferenceKind::Node:
      PARNOD(key, c.code, text::padded(c.part, kReference), value, model, status);
      break;
    case ReferenceKind::Conductor:
      PARCND(key, c.code, text::padded(c.part, kReference), value, model, status);
      break;
    case ReferenceKind::Array:
      PARARR(key, text::padded(ref, kReference), value, model, status);
      break;
    case ReferenceKind::Constant:
      PARCST(key, text::padded(ref, kReference), value, model, status);
      break;
  }
  return true;
}

}  // namespace

void PARAMC(int IUPAR, int IOUT, int& IERR, int& IOS, TextRef LINE, int& LLEN) {
  IERR = 0;
  int model = 1;  // every case starts in the main model
  do {
    FStr<7> key;
    int status = 0;
    PARRD(IUPAR, IOUT, key.ref(), IOS, LINE, LLEN, status);
    if (key == "NewCase") return;
    const std::string_view text =
        LINE.view().substr(0, std::min(static_cast<std::size_t>(std::max(LLEN, 0)), LINE.size()));
    bool refused = false;
    if (key == "GET") {
      if (!get_submodel(text, model)) {
        refused = true;
        failure("Unrecognised submodel name@", text, 1);
      }
    } else if (key == "ON" || key == "OFF") {
      if (!switch_conductors(key.view(), text, model, status)) {
        refused = true;
        failure("Invalid conductor reference@", text, 2);
      }
    } else if (key == "CHANGE" || key == "SCALE") {
      if (!change_values(key.view(), text, model, status)) {
        refused = true;
        failure("Invalid statement@", text, 3);
      }
    }
    if (status != 0 || refused) ++IERR;
  } while (IOS == 0);
}

}  // namespace tnet
