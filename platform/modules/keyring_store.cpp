// The keyring module: the desktop keyring through QtKeychain, reached over
// the session bus. Keys and values are UTF-8 here.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include "platform/modules/module_entries.h"

namespace platform {
namespace {

constexpr const char* kService = "Quillet";

QString FromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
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

class KeyringSecretStore final : public SecretStore {
public:
    explicit KeyringSecretStore(int waitMilliseconds) : wait_(waitMilliseconds) {}

    SecretResult Read(std::string_view key, std::string& value) override {
        value.clear();
        if (!Reachable()) return SecretResult::NoKeyring;
        auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(kService));
        job->setKey(FromUtf8(key));
        const SecretResult result = Run(job);
        if (result == SecretResult::Ok) value = job->textData().toUtf8().toStdString();
        Finish(job);
        return result;
    }

    SecretResult Write(std::string_view key, std::string_view value) override {
        if (!Reachable()) return SecretResult::NoKeyring;
        auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(kService));
        job->setKey(FromUtf8(key));
        job->setTextData(FromUtf8(value));
        const SecretResult result = Run(job);
        Finish(job);
        return result;
    }

    SecretResult Remove(std::string_view key) override {
        if (!Reachable()) return SecretResult::NoKeyring;
        auto* job = new QKeychain::DeletePasswordJob(QString::fromLatin1(kService));
        job->setKey(FromUtf8(key));
        const SecretResult result = Run(job);
        Finish(job);
        return result;
    }

private:
    static bool Reachable() { return QCoreApplication::instance() != nullptr && HasKeyringService(); }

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
}  // namespace platform

extern "C" __attribute__((visibility("default"))) platform::SecretStore* quillet_make_keyring_store(int waitMilliseconds) {
    return new platform::KeyringSecretStore(waitMilliseconds);
}
