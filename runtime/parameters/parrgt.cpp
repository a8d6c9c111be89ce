// PARRGT, PARIGT: real and integer expressions; PARRVL, PARIVL: one real and
// one unsigned integer; SDELMD, SDLMD2, SDELMI, SDELM2: the stack machine
// (expression_machine_impl.hpp).
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "diagnostics/messages.hpp"
#include "diagnostics/strings.hpp"
#include "parameters/expression_machine_impl.hpp"
#include "parameters/expressions_impl.hpp"

namespace tnet {

namespace {

constexpr std::size_t kMessageLength = 300;
constexpr std::size_t kExpressionLength = 256;
// The longest text, after trailing blanks are trimmed, that PARRVL reads as a number.
constexpr std::size_t kNumberField = 40;

// Cuts the text to 300 characters and reports it with severity 3 under the routine named.
void failure(std::string text, int number, std::string_view routine) {
  if (text.size() > kMessageLength) text.resize(kMessageLength);
  SETERX(text, 3, number, routine);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads a real number of the form [sign] digits [. digits] [exponent], the
// exponent a letter E, D, e or d with an optional sign and digits, or a
// sign and digits directly after the number ("1.5+3" is 1500). Leading
// blanks are the field's padding. False for anything else and for a value
// that is not finite.
bool read_real(std::string_view t, double& value) {
  std::size_t i = 0;
  const std::size_t n = t.size();
  while (i < n && t[i] == ' ') ++i;
  std::string number;
  if (i < n && (t[i] == '+' || t[i] == '-')) number.push_back(t[i++]);
  int digits = 0;
  while (i < n && is_digit(t[i])) {
    number.push_back(t[i++]);
    ++digits;
  }
  if (i < n && t[i] == '.') {
    number.push_back(t[i++]);
    while (i < n && is_digit(t[i])) {
      number.push_back(t[i++]);
      ++digits;
    }
  }
  // Rejects texts with no digit in either part, such as "+", "." or "-.", while ".5" and "5." are
  // accepted.
  if (digits == 0) return false;
  if (i < n) {
    const char e = t[i];
    if (e == 'E' || e == 'D' || e == 'e' || e == 'd')
      ++i;
    else if (e != '+' && e != '-')
      return false;
    // Every exponent is rewritten as "e" because strtod does not accept the letter D.
    number.push_back('e');
    if (i < n && (t[i] == '+' || t[i] == '-')) number.push_back(t[i++]);
    const std::size_t first = i;
    while (i < n && is_digit(t[i])) number.push_back(t[i++]);
    // The exponent needs at least one digit and must end the text: "1.5E" and "1.5e3x" both fail.
    if (i == first || i != n) return false;
  }
  // An overflowing exponent, such as "1D400", gives an infinite value, which isfinite then
  // refuses.
  value = std::strtod(number.c_str(), nullptr);
  return std::isfinite(value);
}

// The text of a failure box naming an expression.
std::string uninterpretable(std::string_view text) {
  return "Unable to interpret expression@" + message_value(text);
}

}  // namespace

// ISTAT is 1 when the text is too long, 2 when it holds a comma and 3 when it is not a real. VALUE
// is written only when ISTAT stays 0.
void PARRVL(std::string_view TEXT, double& VALUE, int& ISTAT) {
  ISTAT = 0;
  const std::string_view t = text::rtrim(TEXT);
  if (t.size() > kNumberField) {
    ISTAT = 1;
    failure("Assigned value can be no longer than 40 characters", 1, "PARRVL");
    return;
  }
  // A comma is caught here and given status 2 of its own; read_real would otherwise refuse it with
  // status 3.
  if (t.find(',') != std::string_view::npos) {
    ISTAT = 2;
    failure("Assigned value is not recognised as a real@" + message_value(t), 2, "PARRVL");
    return;
  }
  double v = 0.0;
  if (!read_real(t, v)) {
    ISTAT = 3;
    failure("Assigned value is not recognised as a real@" + message_value(t), 3, "PARRVL");
    return;
  }
  VALUE = v;
}

// Only unsigned decimal digits are accepted; a sign or blank inside the text fails with status 1.
void PARIVL(std::string_view TEXT, int& VALUE, int& ISTAT) {
  ISTAT = 0;
  const std::string_view t = text::rtrim(TEXT);
  long long v = 0;
  for (const char c : t) {
    // The value is built in a long long and checked against INT_MAX after each digit, so 10*v + 9
    // never overflows. "2147483648" fails on its last digit.
    if (!is_digit(c) || (v = 10 * v + (c - '0')) > INT_MAX) {
      ISTAT = 1;
      failure("Assigned value is not recognised as an integer@" + message_value(t), 1, "PARIVL");
      return;
    }
  }
  VALUE = static_cast<int>(v);
}

void PARRGT(std::string_view TEXT, double& VALUE, int& ISTAT) {
  FStr<kExpressionLength> work;
  int inquote = 0, count = 0;
  // Blanks are removed into a 256-character work buffer, and count gives the characters kept. It
  // is clamped to 0..256 before the text is viewed.
  SDBLKX(TEXT, inquote, work.ref(), count);
  const std::string_view text = work.view().substr(
      0, std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), kExpressionLength));
  ISTAT = 0;
  if (text.empty()) {
    ISTAT = 2;
    failure(uninterpretable(text), 2, "PARRGT");
    return;
  }
  double value = 0.0;
  int status = 0;
  // Each operand is read by PARRVL, which has already shown its own box when it fails; its status
  // reaches ISTAT through the Operand outcome.
  const auto read = [](std::string_view operand, double& v) {
    int st = 0;
    PARRVL(operand, v, st);
    return st;
  };
  // Status 1 is an expression that ends with an operator, status 2 an uninterpretable one. An
  // operand's own status is passed on unchanged.
  switch (expr::evaluate<double>(text, true, read, value, status)) {
    case expr::Outcome::Value:
      VALUE = value;
      break;
    case expr::Outcome::EndsWithOperator:
      ISTAT = 1;
      failure("Illegal expression - ends with an operator", 1, "PARRGT");
      break;
    case expr::Outcome::Operand:
      ISTAT = status;
      break;
    case expr::Outcome::StepError:
      ISTAT = 2;
      failure(uninterpretable(text), 2, "PARRGT");
      break;
  }
}

void PARIGT(std::string_view TEXT, int& VALUE, int& ISTAT) {
  // Unlike PARRGT, the text is only trimmed at its end, not stripped of blanks before it is
  // evaluated.
  const std::string_view text = text::rtrim(TEXT);
  ISTAT = 0;
  if (text.empty()) {
    ISTAT = 2;
    failure(uninterpretable(text), 2, "PARIGT");
    return;
  }
  int value = 0;
  int status = 0;
  // Operands are unsigned integers read by PARIVL; an integer out of the int range fails there.
  const auto read = [](std::string_view operand, int& v) {
    int st = 0;
    PARIVL(operand, v, st);
    return st;
  };
  switch (expr::evaluate<int>(text, false, read, value, status)) {
    case expr::Outcome::Value:
      VALUE = value;
      break;
    case expr::Outcome::EndsWithOperator:
      ISTAT = 1;
      failure("Illegal expression - ends with an operator", 1, "PARIGT");
      break;
    case expr::Outcome::Operand:
      ISTAT = status;
      break;
    case expr::Outcome::StepError:
      // The machine's own codes fail without a box; a result out of range,
      // a full stack, unpaired parentheses and an empty pair are reported.
      if (status == expr::kArithmetic || status == expr::kStackFull || status == expr::kUnbalanced ||
          status == expr::kEmptyGroup) {
        ISTAT = 2;
        failure(uninterpretable(text), 2, "PARIGT");
      } else {
        // Any other machine code becomes ISTAT as it is, with no box.
        ISTAT = status;
      }
      break;
  }
}

namespace {

template <class T>
void run_step(int NMAX, int IOP, int NOVAL, int& IPAREN, std::span<T> VALUES, std::span<int> CODES, int& N,
              int& IERR) {
  // The usable depth is the smallest of NMAX and the two spans' sizes, so the machine is never
  // told there is more room than the arrays hold.
  const int nmax = std::min<int>(NMAX, static_cast<int>(std::min(VALUES.size(), CODES.size())));
  IERR = expr::step(IOP, NOVAL, IPAREN, expr::Stacks<T>{VALUES, CODES, nmax, N});
}

template <class T>
void run_reduce(int IPAREN, int IOP, int NMAX, std::span<T> VALUES, std::span<int> CODES, int& N, int& IERR) {
  // The depth is bounded the same way as in run_step.
  const int nmax = std::min<int>(NMAX, static_cast<int>(std::min(VALUES.size(), CODES.size())));
  IERR = expr::reduce(IPAREN, IOP, expr::Stacks<T>{VALUES, CODES, nmax, N});
}

}  // namespace

// SDELMD and SDELMI run one step on real and integer stacks. SDLMD2 and SDELM2 run a reduction,
// taking IPAREN, IOP and NMAX in that order.
void SDELMD(int NMAX, int IOP, int NOVAL, int& IPAREN, std::span<double> VALUES, std::span<int> CODES, int& N,
            int& IERR) {
  run_step(NMAX, IOP, NOVAL, IPAREN, VALUES, CODES, N, IERR);
}
void SDELMI(int NMAX, int IOP, int NOVAL, int& IPAREN, std::span<int> VALUES, std::span<int> CODES, int& N,
            int& IERR) {
  run_step(NMAX, IOP, NOVAL, IPAREN, VALUES, CODES, N, IERR);
}
void SDLMD2(int IPAREN, int IOP, int NMAX, std::span<double> VALUES, std::span<int> CODES, int& N,
            int& IERR) {
  run_reduce(IPAREN, IOP, NMAX, VALUES, CODES, N, IERR);
}
void SDELM2(int IPAREN, int IOP, int NMAX, std::span<int> VALUES, std::span<int> CODES, int& N, int& IERR) {
  run_reduce(IPAREN, IOP, NMAX, VALUES, CODES, N, IERR);
}

}  // namespace tnet
