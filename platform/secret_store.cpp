#include "platform/secret_store.h"

#include <sys/stat.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

#include "platform/module_loader.h"
#include "platform/modules/module_entries.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

// Without a session bus there is no keyring to reach, and asking for one
// would only make the bus library complain on standard error.
bool HasSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && address[0]) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !runtime[0]) return false;
    struct stat st;
    const std::string socket = std::string(runtime) + "/bus";
    return ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Stands in for the keyring module until the first call that needs the
// keyring loads it (with the bus and keyring client libraries): most runs
// never read a secret.
class KeyringSecretStore : public SecretStore {
public:
    explicit KeyringSecretStore(int waitMilliseconds) : wait_(waitMilliseconds) {}

    SecretResult Read(std::string_view key, std::string& value) override {
        value.clear();
        SecretResult result = SecretResult::NoKeyring;
        if (SecretStore* store = Store(result)) {
            std::string utf8;
            result = store->Read(Utf8FromCp1252(key), utf8);
            if (result == SecretResult::Ok) value = Cp1252FromUtf8(utf8);
        }
        return result;
    }

    SecretResult Write(std::string_view key, std::string_view value) override {
        SecretResult result = SecretResult::NoKeyring;
        if (SecretStore* store = Store(result)) result = store->Write(Utf8FromCp1252(key), Utf8FromCp1252(value));
        return result;
    }

    SecretResult Remove(std::string_view key) override {
        SecretResult result = SecretResult::NoKeyring;
        if (SecretStore* store = Store(result)) result = store->Remove(Utf8FromCp1252(key));
        return result;
    }

private:
    // The module's store, or null with the answer to give instead.
    SecretStore* Store(SecretResult& instead) {
        if (QCoreApplication::instance() == nullptr || !HasSessionBus()) {
            instead = SecretResult::NoKeyring;
            return nullptr;
        }
        if (!store_) {
            std::string error;
            void* entry = ModuleSymbol(QUILLET_KEYRING_MODULE, kKeyringEntry, &error);
            if (!entry) {
                // A broken installation, not a desktop without a keyring: say so.
                std::fprintf(stderr, "quillet: the keyring module cannot be loaded: %s\n", error.c_str());
                instead = SecretResult::Failed;
                return nullptr;
            }
            store_.reset(reinterpret_cast<QuilletKeyringEntry>(entry)(wait_));
        }
        return store_.get();
    }

    int wait_;
    std::unique_ptr<SecretStore> store_;
};

}  // namespace

std::unique_ptr<SecretStore> MakeKeyringSecretStore(int waitMilliseconds) {
    return std::make_unique<KeyringSecretStore>(waitMilliseconds);
}

SecretResult MemorySecretStore::Read(std::string_view key, std::string& value) {
    ++reads;
    value.clear();
    if (failWith != SecretResult::Ok) return failWith;
    const auto found = secrets.find(key);
    if (found == secrets.end()) return SecretResult::NotFound;
    value = found->second;
    return SecretResult::Ok;
}

SecretResult MemorySecretStore::Write(std::string_view key, std::string_view value) {
    if (failWith != SecretResult::Ok) return failWith;
    secrets[std::string(key)] = std::string(value);
    return SecretResult::Ok;
}

SecretResult MemorySecretStore::Remove(std::string_view key) {
    if (failWith != SecretResult::Ok) return failWith;
    const auto found = secrets.find(key);
    if (found == secrets.end()) return SecretResult::NotFound;
    secrets.erase(found);
    return SecretResult::Ok;
}

}  // namespace platform
