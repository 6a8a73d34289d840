#pragma once

#include "store/ServerConnection.h"

#include <QTemporaryDir>
#include <atomic>
#include <thread>

namespace testing_support {

// A PostgreSQL server of the test's own, so that it can be stopped and started again under the program's seats.
// With TLS it listens on 127.0.0.1 with a certificate of a self-made authority as a shop's server over the network
// would, beside its Unix socket.
class OwnServer {
public:
    enum class Kind { Socket, Tls };
    explicit OwnServer(int port, Kind kind = Kind::Socket);
    ~OwnServer();
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    // Its Unix socket, or 127.0.0.1 over TLS.
    const store::ServerLocation& location() const { return location_; }
    QString folder() const { return folder_.path(); }
    // As a power cut would: no time for the server to finish anything.
    void stopAtOnce();
    void startAgain();

private:
    void script(const QStringList& arguments);

    QTemporaryDir folder_{QStringLiteral("/tmp/qandrel-own-server-XXXXXX")};
    store::ServerLocation location_;
};

// A relay between a seat and a server on 127.0.0.1 that can hold back the server's answers and then cut the
// connections, as a network that fails between a commit reaching the server and its answer reaching the seat.
// New connections after a cut are relayed as usual.
class CuttableRelay {
public:
    CuttableRelay(int listenPort, int serverPort);
    ~CuttableRelay();
    CuttableRelay(const CuttableRelay&) = delete;
    CuttableRelay& operator=(const CuttableRelay&) = delete;

    // From now on the server's answers on the open connections go nowhere.
    void holdAnswers() { holding_ = true; }
    // Closes the open connections, their held answers unsent.
    void cut() { cutRequested_ = true; }

private:
    void relay();

    int listener_ = -1;
    int serverPort_;
    std::atomic<bool> holding_{false};
    std::atomic<bool> cutRequested_{false};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace testing_support
