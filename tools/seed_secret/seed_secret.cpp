// Development tool: stores a secret in the desktop's credential store exactly
// as the program's secret_set does, so a demo or benchmark run starts signed
// in. The value is read from standard input, never from the command line.
//
//   printf '%s' "$TOKEN" | seed_secret brix_refresh_token
//   seed_secret --remove brix_refresh_token      (a run that starts signed out)
#include <iostream>
#include <iterator>
#include <string>

#include "platform/secret_store.h"
#include "secrets/credential_entry.h"

int main(int argc, char** argv) {
  using namespace chronodeck;
  const bool remove = argc == 3 && std::string(argv[1]) == "--remove";
  if (argc != 2 && !remove) {
    std::cerr << "usage: seed_secret <key>   (the value comes from standard input)\n"
                 "       seed_secret --remove <key>\n";
    return 2;
  }
  auto entry = secrets::make_credential_entry(argv[argc - 1]);
  if (auto* error = std::get_if<std::string>(&entry)) {
    std::cerr << *error << "\n";
    return 1;
  }
  if (remove) {
    if (auto error = platform::make_system_secret_store()->remove(std::get<platform::SecretAddress>(entry))) {
      std::cerr << secrets::store_error_text(*error) << "\n";
      return 1;
    }
    return 0;
  }
  std::string value((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  if (auto error = secrets::check_secret_value(value)) {
    std::cerr << *error << "\n";
    return 1;
  }
  auto store = platform::make_system_secret_store();
  if (auto error = store->set(std::get<platform::SecretAddress>(entry), secrets::encode_secret(value),
                              "Chronodeck development tool")) {
    std::cerr << secrets::store_error_text(*error) << "\n";
    return 1;
  }
  return 0;
}
