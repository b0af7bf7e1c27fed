#pragma once
// The answer of one native command: a JSON value, or an error text that the page
// receives as a plain string. Errors travel as values; nothing is thrown across
// the dispatcher.
#include "base/json.h"

#include <string>
#include <utility>

namespace chronodeck::base {

class CommandOutcome {
 public:
  static CommandOutcome value(Json v) { return CommandOutcome(true, std::move(v), {}); }
  static CommandOutcome null() { return value(nullptr); }
  static CommandOutcome error(std::string text) { return CommandOutcome(false, nullptr, std::move(text)); }

  bool ok() const { return ok_; }
  const Json& json() const { return value_; }
  const std::string& error_text() const { return error_; }

 private:
  CommandOutcome(bool ok, Json v, std::string e) : ok_(ok), value_(std::move(v)), error_(std::move(e)) {}
  bool ok_;
  Json value_;
  std::string error_;
};

}  // namespace chronodeck::base

// The command vocabulary every folder speaks, without a prefix.
namespace chronodeck {
using base::CommandOutcome;
}  // namespace chronodeck
