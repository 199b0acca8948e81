// platform::SecretStore: where secrets the user asks the program to keep
// (the default FTP password) live between runs. The real store is the
// desktop's keyring; nothing is ever written in clear text anywhere else.
// Each call waits for its answer, but never longer than a bound, so that a
// keyring that does not answer cannot freeze the program.
//
// Keys and values are Windows-1252 text.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

enum class SecretResult {
    Ok,
    NotFound,   // the keyring holds nothing under the key
    Failed,     // the keyring is there but the call failed (refused, timed out)
    NoKeyring,  // no keyring on this desktop (or no desktop session at all)
};

class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual SecretResult Read(std::string_view key, std::string& value) = 0;
    virtual SecretResult Write(std::string_view key, std::string_view value) = 0;
    // Removing a missing key answers NotFound.
    virtual SecretResult Remove(std::string_view key) = 0;
};

// The desktop keyring under the service name "Quillet"; each call waits at
// most `waitMilliseconds` (a keyring may first ask the user to unlock it).
// Without a session bus every call answers NoKeyring at once.
std::unique_ptr<SecretStore> MakeKeyringSecretStore(int waitMilliseconds = 30000);

// Keeps the secrets in memory; tests set `failWith` to make every call
// answer that instead.
class MemorySecretStore : public SecretStore {
public:
    SecretResult Read(std::string_view key, std::string& value) override;
    SecretResult Write(std::string_view key, std::string_view value) override;
    SecretResult Remove(std::string_view key) override;

    std::map<std::string, std::string, std::less<>> secrets;
    SecretResult failWith = SecretResult::Ok;
    int reads = 0;  // how many times Read was called
};

}  // namespace platform
