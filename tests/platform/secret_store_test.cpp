/*
 * Checks what the keyring-backed secret store reports when there is no keyring to talk to, and how
 * the in-memory store behaves. The keyring tests change the environment so that the session bus is
 * either absent or a private dbus-daemon, then run one shared check of results and silence. Scoped
 * objects put the environment, the daemon and standard error back.
 */
#include "platform/secret_store.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

// Sets or unsets an environment variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        // Copied, since setenv may invalidate the pointer. An empty optional means that the
        // variable was unset, which the destructor restores as such.
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

// A session bus of our own on which no keyring daemon runs or can start.
class PrivateBus {
public:
    PrivateBus() {
        config_ = "/tmp/quillet-bus-" + std::to_string(::getpid()) + ".conf";
        std::ofstream(config_) << "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                                  "<auth>EXTERNAL</auth><policy context=\"default\">"
                                  "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>";
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            ::close(out[0]);
            ::execlp("dbus-daemon", "dbus-daemon", ("--config-file=" + config_).c_str(), "--nofork",
                     "--print-address=1", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        char buffer[512];
        // Blocks until the daemon prints its address. If exec fails, the child exits and the read
        // returns 0, leaving the address empty; that end of file comes only because the parent
        // closed its own writing end.
        const ssize_t n = ::read(out[0], buffer, sizeof buffer - 1);
        ::close(out[0]);
        if (n > 0) address_.assign(buffer, static_cast<std::size_t>(n));
        while (!address_.empty() && address_.back() == '\n') address_.pop_back();
    }
    ~PrivateBus() {
        // pid_ is -1 when no child was started, and kill with -1 would signal every process this
        // user may signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        std::remove(config_.c_str());
    }
    const std::string& Address() const { return address_; }

private:
    std::string config_;
    std::string address_;
    pid_t pid_ = -1;
};

// What the calls print on standard error.
class StandardErrorCapture {
public:
    StandardErrorCapture() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        std::FILE* file = std::tmpfile();
        // The duplicate keeps the temporary file open after fclose, so no FILE is left to manage.
        fd_ = ::dup(::fileno(file));
        std::fclose(file);
        ::dup2(fd_, 2);
    }
    // To be called once, as it closes both descriptors. The flush comes first so that buffered
    // text still lands in the file.
    std::string Finish() {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        // Descriptor 2 shared its offset with fd_, so the writes left it at the end and reading
        // has to go back to 0.
        std::string text;
        char buffer[512];
        ::lseek(fd_, 0, SEEK_SET);
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
        ::close(fd_);
        return text;
    }

private:
    int saved_ = -1;
    int fd_ = -1;
};

void ExpectNoKeyringSilently() {
    auto store = platform::MakeKeyringSecretStore(2000);
    StandardErrorCapture capture;
    // Not empty at first, so the check below shows that a failed Read clears it.
    std::string value = "left over";
    const platform::SecretResult read = store->Read("Network/Password", value);
    const platform::SecretResult write = store->Write("Network/Password", "secret");
    const platform::SecretResult remove = store->Remove("Network/Password");
    // Standard error is restored before the checks, so their own messages cannot end up in the
    // captured text.
    const std::string printed = capture.Finish();
    EXPECT_EQ(read, platform::SecretResult::NoKeyring);
    EXPECT_EQ(write, platform::SecretResult::NoKeyring);
    EXPECT_EQ(remove, platform::SecretResult::NoKeyring);
    EXPECT_EQ(value, "");
    EXPECT_EQ(printed, "");
}

TEST(KeyringSecretStore, NoSessionBusIsNoKeyring) {
    ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    // Bus clients may fall back to a socket in this folder when no address is set, so both
    // variables must go.
    ScopedVariable runtime("XDG_RUNTIME_DIR", nullptr);
    ExpectNoKeyringSilently();
}

TEST(KeyringSecretStore, ABusWithoutKeyringDaemonIsNoKeyring) {
    PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
    // Declared after the bus, so the variable is restored before the daemon is stopped.
    ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str());
    ExpectNoKeyringSilently();
}

TEST(MemorySecretStore, KeepsRemovesAndFailsOnRequest) {
    platform::MemorySecretStore store;
    std::string value;
    EXPECT_EQ(store.Read("k", value), platform::SecretResult::NotFound);
    EXPECT_EQ(store.Write("k", "v\xE9"), platform::SecretResult::Ok);
    EXPECT_EQ(store.Read("k", value), platform::SecretResult::Ok);
    EXPECT_EQ(value, "v\xE9");
    EXPECT_EQ(store.Remove("k"), platform::SecretResult::Ok);
    EXPECT_EQ(store.Remove("k"), platform::SecretResult::NotFound);
    store.failWith = platform::SecretResult::Failed;
    EXPECT_EQ(store.Write("k", "v"), platform::SecretResult::Failed);
    // The earlier Remove emptied the store, so this shows that the failed Write kept nothing.
    EXPECT_TRUE(store.secrets.empty());
}

}  // namespace
