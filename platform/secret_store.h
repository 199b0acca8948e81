// Stand-in until the secret store lands: the same public form, a memory
// store only (the keyring one keeps nothing).
#pragma once
#include <map>
#include <memory>
#include <string>

namespace platform {

class SecretStore {
public:
    enum class Status { Ok, NotFound, Failed, NoKeyring };
    virtual ~SecretStore() = default;
    virtual Status Read(const std::string& key, std::string& value) = 0;
    virtual Status Write(const std::string& key, const std::string& value) = 0;
    virtual Status Remove(const std::string& key) = 0;
};

class MemorySecretStore : public SecretStore {
public:
    Status Read(const std::string& key, std::string& value) override {
        auto it = values_.find(key);
        if (it == values_.end()) return Status::NotFound;
        value = it->second;
        return Status::Ok;
    }
    Status Write(const std::string& key, const std::string& value) override {
        values_[key] = value;
        return Status::Ok;
    }
    Status Remove(const std::string& key) override {
        return values_.erase(key) ? Status::Ok : Status::NotFound;
    }

private:
    std::map<std::string, std::string> values_;
};

inline std::unique_ptr<SecretStore> MakeKeyringSecretStore() {
    return std::make_unique<MemorySecretStore>();
}

}  // namespace platform
