/*
 * Escapes a program path for an Exec key, undoes that escaping, and looks up keys in the text of
 * an entry. Two layers of escaping are involved: quoting inside the Exec value, and the
 * string-value escapes around it. Writing applies quoting first, so reading must remove the
 * string-value layer first. The lookup returns raw text, which the Exec reader can take as it is.
 */
#include "platform/linux/desktop_entry.h"

#include "base/utf8_text.h"

namespace chronodeck::platform {
namespace {

// Bytes from 0x80 up pass, as they belong to UTF-8 sequences.
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

// The string-value escapes: \s, \n, \t, \r and \\.
std::optional<std::string> unescape_string_value(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      out += value[i];
      continue;
    }
    if (++i == value.size()) return std::nullopt;
    switch (value[i]) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

}  // namespace

// For example, /opt/a$b is first quoted as "/opt/a\$b", and the second pass doubles the backslash:
// "/opt/a\\$b".
std::optional<std::string> exec_argument(std::string_view path) {
  if (path.empty() || !base::is_valid_utf8(path)) return std::nullopt;
  std::string quoted = "\"";
  for (char c : path) {
    if (is_control(static_cast<unsigned char>(c)) || c == '%') return std::nullopt;
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string out;
  for (char c : quoted) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// An unquoted program ends at the first space or tab. In a quoted one, a backslash makes the next
// character literal, so an escaped quotation mark does not end it.
std::optional<std::string> exec_program(std::string_view exec_value) {
  auto value = unescape_string_value(exec_value);
  if (!value) return std::nullopt;
  std::string program;
  size_t i = 0;
  if (!value->empty() && (*value)[0] == '"') {
    for (i = 1;; ++i) {
      if (i >= value->size()) return std::nullopt;  // no closing quotation mark
      const char c = (*value)[i];
      if (c == '"') break;
      if (c == '\\') {
        if (++i >= value->size()) return std::nullopt;
      }
      program += (*value)[i];
    }
  } else {
    for (; i < value->size() && (*value)[i] != ' ' && (*value)[i] != '\t'; ++i) program += (*value)[i];
  }
  std::string out;
  // "%%" becomes one "%"; a single "%" stays as it is.
  for (size_t k = 0; k < program.size(); ++k) {
    out += program[k];
    if (program[k] == '%' && k + 1 < program.size() && program[k + 1] == '%') ++k;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::string> desktop_entry_value(std::string_view file_text, std::string_view key) {
  bool in_group = false;
  size_t start = 0;
  // The last line may lack a line break: end is then the text's size, and start moves past it and
  // ends the loop.
  while (start <= file_text.size()) {
    size_t end = file_text.find('\n', start);
    if (end == std::string_view::npos) end = file_text.size();
    std::string_view line = file_text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // Any other group header switches the lookup off again, so a same-named key in an action
      // group is not taken.
      in_group = line == "[Desktop Entry]";
      continue;
    }
    if (!in_group) continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view name = line.substr(0, eq);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    // The whole name must match, so "Name[cs]" does not answer for "Name". The first match wins.
    if (name != key) continue;
    std::string_view value = line.substr(eq + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    return std::string(value);
  }
  return std::nullopt;
}

}  // namespace chronodeck::platform
