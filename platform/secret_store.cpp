#include "platform/secret_store.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <cstdlib>

#include "platform/text_codec.h"

namespace platform {
namespace {

constexpr const char* kService = "Quillet";

QString ToQString(std::string_view cp1252) {
    const std::string utf8 = Utf8FromCp1252(cp1252);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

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

// A session without a keyring daemon is no keyring either; the jobs would
// only fail with an error that does not say so.
bool HasKeyringService() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
    if (!names) return false;
    static const char* const kServices[] = {"org.freedesktop.secrets", "org.kde.kwalletd6",
                                            "org.kde.kwalletd5", "org.kde.kwalletd"};
    for (const char* service : kServices) {
        const QDBusReply<bool> registered = names->isServiceRegistered(QString::fromLatin1(service));
        if (registered.isValid() && registered.value()) return true;
    }
    const QDBusReply<QStringList> startable = names->activatableServiceNames();
    if (!startable.isValid()) return false;
    for (const char* service : kServices)
        if (startable.value().contains(QString::fromLatin1(service))) return true;
    return false;
}

SecretResult FromJobError(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoError: return SecretResult::Ok;
    case QKeychain::EntryNotFound: return SecretResult::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented: return SecretResult::NoKeyring;
    default: return SecretResult::Failed;
    }
}

class KeyringSecretStore : public SecretStore {
public:
    explicit KeyringSecretStore(int waitMilliseconds) : wait_(waitMilliseconds) {}

    SecretResult Read(std::string_view key, std::string& value) override {
        value.clear();
        if (!Reachable()) return SecretResult::NoKeyring;
        auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(kService));
        job->setKey(ToQString(key));
        const SecretResult result = Run(job);
        if (result == SecretResult::Ok) {
            const QByteArray utf8 = job->textData().toUtf8();
            value = Cp1252FromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
        }
        Finish(job);
        return result;
    }

    SecretResult Write(std::string_view key, std::string_view value) override {
        if (!Reachable()) return SecretResult::NoKeyring;
        auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(kService));
        job->setKey(ToQString(key));
        job->setTextData(ToQString(value));
        const SecretResult result = Run(job);
        Finish(job);
        return result;
    }

    SecretResult Remove(std::string_view key) override {
        if (!Reachable()) return SecretResult::NoKeyring;
        auto* job = new QKeychain::DeletePasswordJob(QString::fromLatin1(kService));
        job->setKey(ToQString(key));
        const SecretResult result = Run(job);
        Finish(job);
        return result;
    }

private:
    static bool Reachable() {
        return QCoreApplication::instance() != nullptr && HasSessionBus() && HasKeyringService();
    }

    // Waits in a local loop for the job's answer; user input stays queued
    // meanwhile, so that no command runs inside another.
    SecretResult Run(QKeychain::Job* job) {
        job->setAutoDelete(false);
        job->setInsecureFallback(false);
        QEventLoop loop;
        bool finished = false;
        QObject::connect(job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
            finished = true;
            loop.quit();
        });
        QTimer::singleShot(wait_, &loop, &QEventLoop::quit);
        job->start();
        if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!finished) {
            timedOut_ = true;
            return SecretResult::Failed;
        }
        return FromJobError(job->error());
    }

    // A job that did not answer in time is left to delete itself when it
    // finally does.
    void Finish(QKeychain::Job* job) {
        if (timedOut_) {
            timedOut_ = false;
            job->setAutoDelete(true);
            return;
        }
        delete job;
    }

    int wait_;
    bool timedOut_ = false;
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
