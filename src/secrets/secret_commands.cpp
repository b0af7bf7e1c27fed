/*
 * Reads, stores and deletes a secret for a caller that passes JSON arguments. The commands share
 * one order: arguments, then entry limits, then the store, so bad input is answered before
 * env.secrets is called. A failure at any of these stages comes back as an error outcome with its
 * text.
 */
#include "secrets/secret_commands.h"

#include <variant>

#include "base/arg_reader.h"
#include "platform/secret_store.h"
#include "secrets/credential_entry.h"

namespace chronodeck::secrets {

CommandOutcome secret_get_command(framework::CommandEnv& env, const Json& json) {
  ArgReader args("secret_get", json);
  auto key = args.text("key");
  if (args.failed()) return CommandOutcome::error(args.error());

  auto entry = make_credential_entry(*key);
  if (auto* too_long = std::get_if<std::string>(&entry)) return CommandOutcome::error(*too_long);

  auto found = env.secrets.get(std::get<platform::SecretAddress>(entry));
  if (auto* error = std::get_if<platform::SecretStoreError>(&found))
    return CommandOutcome::error(store_error_text(*error));
  auto& secret = std::get<std::optional<platform::SecretBytes>>(found);
  // A missing entry ends as null, while an entry of zero bytes decodes to an empty text, so the
  // caller can tell them apart.
  if (!secret) return CommandOutcome::null();
  auto text = decode_secret(*secret);
  if (!text) return CommandOutcome::error(kBadSecretEncodingText);
  return CommandOutcome::value(std::move(*text));
}

CommandOutcome secret_set_command(framework::CommandEnv& env, const Json& json) {
  ArgReader args("secret_set", json);
  auto key = args.text("key");
  auto value = args.text("value");
  // One test covers both reads; key and value may be dereferenced only after it.
  if (args.failed()) return CommandOutcome::error(args.error());

  auto entry = make_credential_entry(*key);
  if (auto* too_long = std::get_if<std::string>(&entry)) return CommandOutcome::error(*too_long);
  if (auto too_long = check_secret_value(*value)) return CommandOutcome::error(*too_long);

  const platform::SecretBytes secret = encode_secret(*value);
  // Wiped after encoding, which still needs the text, and before the store call, so success and
  // failure both leave this copy cleared.
  platform::wipe_bytes(value->data(), value->size());
  if (auto error = env.secrets.set(std::get<platform::SecretAddress>(entry), secret, kCredentialComment)) {
    return CommandOutcome::error(store_error_text(*error));
  }
  return CommandOutcome::null();
}

CommandOutcome secret_delete_command(framework::CommandEnv& env, const Json& json) {
  ArgReader args("secret_delete", json);
  auto key = args.text("key");
  if (args.failed()) return CommandOutcome::error(args.error());

  auto entry = make_credential_entry(*key);
  if (auto* too_long = std::get_if<std::string>(&entry)) return CommandOutcome::error(*too_long);
  if (auto error = env.secrets.remove(std::get<platform::SecretAddress>(entry))) {
    return CommandOutcome::error(store_error_text(*error));
  }
  return CommandOutcome::null();
}

}  // namespace chronodeck::secrets
