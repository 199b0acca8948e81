#include "platform/curl_multi.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <map>
#include <mutex>

namespace platform {

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {

struct SocketWatch {
    QSocketNotifier* read = nullptr;
    QSocketNotifier* write = nullptr;
};

void Retire(QSocketNotifier*& notifier) {
    if (!notifier) return;
    // Disabled at once so a reused descriptor never wakes a stale notifier;
    // deleted later because its own activation may be on the stack.
    notifier->setEnabled(false);
    notifier->deleteLater();
    notifier = nullptr;
}

}  // namespace

struct CurlMulti::Impl {
    CURLM* multi = nullptr;
    QObject context;
    QTimer timer;
    // libcurl does not always ask for a time-out when it has work to do
    // (an FTP data connection whose reply came with the command's is only
    // opened at its next call): while transfers run it is called at least
    // every 100 ms.
    QTimer kick;
    std::map<curl_socket_t, SocketWatch> sockets;
    std::map<CURL*, CurlTransfer*> owners;
    std::map<CURL*, std::pair<CurlTransfer*, CURLcode>> finished;
    bool deliveryPosted = false;

    static int OnSocket(CURL*, curl_socket_t s, int what, void* userp, void*) {
        static_cast<Impl*>(userp)->Watch(s, what);
        return 0;
    }
    static int OnTimer(CURLM*, long timeoutMs, void* userp) {
        auto* self = static_cast<Impl*>(userp);
        if (timeoutMs < 0) self->timer.stop();
        else self->timer.start(static_cast<int>(timeoutMs));
        return 0;
    }

    void Watch(curl_socket_t s, int what) {
        SocketWatch& watch = sockets[s];
        if (what == CURL_POLL_REMOVE) {
            Retire(watch.read);
            Retire(watch.write);
            sockets.erase(s);
            return;
        }
        const bool wantRead = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
        const bool wantWrite = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
        Arm(watch.read, s, QSocketNotifier::Read, wantRead, CURL_CSELECT_IN);
        Arm(watch.write, s, QSocketNotifier::Write, wantWrite, CURL_CSELECT_OUT);
    }

    void Arm(QSocketNotifier*& notifier, curl_socket_t s, QSocketNotifier::Type type, bool wanted, int event) {
        if (!wanted) {
            if (notifier) notifier->setEnabled(false);
            return;
        }
        if (!notifier) {
            notifier = new QSocketNotifier(s, type, &context);
            QObject::connect(notifier, &QSocketNotifier::activated, &context,
                             [this, s, event] { Act(s, event); });
        }
        notifier->setEnabled(true);
    }

    // Every handle a turn, not only those whose timer ran out.
    void Step() {
        int running = 0;
        curl_multi_perform(multi, &running);
        Drain();
    }

    void Act(curl_socket_t s, int event) {
        int running = 0;
        curl_multi_socket_action(multi, s, event, &running);
        Drain();
    }

    void Drain() {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            const CURLcode result = msg->data.result;
            curl_multi_remove_handle(multi, easy);
            auto it = owners.find(easy);
            if (it == owners.end()) continue;
            finished[easy] = {it->second, result};
            owners.erase(it);
        }
        if (!finished.empty() && !deliveryPosted) {
            deliveryPosted = true;
            QTimer::singleShot(0, &context, [this] { Deliver(); });
        }
    }

    void Deliver() {
        deliveryPosted = false;
        // An owner may remove other finished handles while it hears its own.
        while (!finished.empty()) {
            auto it = finished.begin();
            auto [owner, result] = it->second;
            finished.erase(it);
            owner->TransferDone(result);
        }
    }
};

CurlMulti::CurlMulti(long perHost, long total) : impl_(std::make_unique<Impl>()) {
    InitCurlOnce();
    Impl* impl = impl_.get();
    impl->multi = curl_multi_init();
    curl_multi_setopt(impl->multi, CURLMOPT_SOCKETFUNCTION, &Impl::OnSocket);
    curl_multi_setopt(impl->multi, CURLMOPT_SOCKETDATA, impl);
    curl_multi_setopt(impl->multi, CURLMOPT_TIMERFUNCTION, &Impl::OnTimer);
    curl_multi_setopt(impl->multi, CURLMOPT_TIMERDATA, impl);
    curl_multi_setopt(impl->multi, CURLMOPT_MAX_HOST_CONNECTIONS, perHost);
    curl_multi_setopt(impl->multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, total);
    impl->timer.setSingleShot(true);
    impl->kick.setInterval(100);
    QObject::connect(&impl->kick, &QTimer::timeout, &impl->context, [impl] {
        if (impl->owners.empty()) impl->kick.stop();
        else impl->Step();
    });
    QObject::connect(&impl->timer, &QTimer::timeout, &impl->context,
                     [impl] { impl->Act(CURL_SOCKET_TIMEOUT, 0); });
}

CurlMulti::~CurlMulti() {
    for (auto& [easy, owner] : impl_->owners) curl_multi_remove_handle(impl_->multi, easy);
    impl_->owners.clear();
    impl_->finished.clear();
    curl_multi_cleanup(impl_->multi);
    for (auto& [s, watch] : impl_->sockets) {
        delete watch.read;
        delete watch.write;
    }
}

CurlMulti& CurlMulti::Downloads() {
    // Never destroyed: transfers still running at exit are aborted by their
    // owners, and the notifiers must not outlive the Qt application.
    static CurlMulti* shared = new CurlMulti(6, 16);
    return *shared;
}

bool CurlMulti::Add(CURL* easy, CurlTransfer* owner) {
    if (curl_multi_add_handle(impl_->multi, easy) != CURLM_OK) return false;
    impl_->owners[easy] = owner;
    if (!impl_->kick.isActive()) impl_->kick.start();
    return true;
}

void CurlMulti::Remove(CURL* easy) {
    if (impl_->owners.erase(easy)) curl_multi_remove_handle(impl_->multi, easy);
    impl_->finished.erase(easy);
}

int CurlMulti::Running() const { return static_cast<int>(impl_->owners.size()); }

}  // namespace platform
