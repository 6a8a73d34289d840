/*
 * Gives tests a PostgreSQL server of their own and a relay that can break the link to it.
 * OwnServer drives an external bash script: the constructor fills in the location and starts the
 * server, the destructor stops it, and stopAtOnce and startAgain crash and resume it.
 * CuttableRelay listens on a loopback port and runs a background thread that pairs each accepted
 * seat connection with a new connection to the server and copies bytes both ways. holdAnswers and
 * cut only set atomic flags, which the thread reads on each round of its poll loop.
 */
#include "OwnServer.h"

#include <QProcess>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace testing_support {

OwnServer::OwnServer(int port, Kind kind) {
    // Keeps QTemporaryDir from deleting the folder when the object is destroyed.
    folder_.setAutoRemove(false);
    // For a socket server the host is the folder, the directory that holds its Unix socket.
    location_.host = kind == Kind::Tls ? QStringLiteral("127.0.0.1") : folder_.path();
    location_.port = port;
    location_.database = QStringLiteral("postgres");
    location_.user = QStringLiteral("qandrel");
    location_.seatName = QStringLiteral("检查");
    script({kind == Kind::Tls ? QStringLiteral("start-tls") : QStringLiteral("start"), folder_.path(),
            QString::number(port)});
}

OwnServer::~OwnServer() {
    script({QStringLiteral("stop"), folder_.path()});
}

void OwnServer::stopAtOnce() {
    script({QStringLiteral("crash"), folder_.path()});
}

void OwnServer::startAgain() {
    script({QStringLiteral("resume"), folder_.path(), QString::number(location_.port)});
}

// The script path comes from TEST_SERVER_SCRIPT, and it gets 60 seconds. A failed ASSERT here
// returns from this function only, but the test is marked failed. Its standard error is printed on
// failure.
void OwnServer::script(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("bash"), QStringList{QStringLiteral(TEST_SERVER_SCRIPT)} + arguments);
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port and address must be in network byte order.
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

CuttableRelay::CuttableRelay(int listenPort, int serverPort)
    : serverPort_(serverPort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int reuse = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    const sockaddr_in address = loopback(listenPort);
    EXPECT_EQ(::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(listener_, 8), 0);
    // The thread starts last, once the listener is bound and listening.
    thread_ = std::thread([this] { relay(); });
}

CuttableRelay::~CuttableRelay() {
    // The thread sees the flag within one 20 ms poll. Joining before closing the listener keeps
    // the thread from polling a closed descriptor.
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

void CuttableRelay::relay() {
    struct Pair {
        int seat;
        int server;
    };
    std::vector<Pair> pairs;
    const auto closeAll = [&] {
        for (const Pair& pair : pairs) {
            ::close(pair.seat);
            ::close(pair.server);
        }
        pairs.clear();
    };
    char buffer[16384];
    while (!stopping_) {
        // exchange clears the request, so one cut closes the current pairs once. Holding is reset,
        // so connections made afterwards are relayed as usual.
        if (cutRequested_.exchange(false)) {
            closeAll();
            holding_ = false;
        }
        // Index 0 is the listener, and pair i sits at 1+2i for the seat and 2+2i for the server.
        // The loop below relies on this layout.
        std::vector<pollfd> watched{{listener_, POLLIN, 0}};
        for (const Pair& pair : pairs) {
            watched.push_back({pair.seat, POLLIN, 0});
            watched.push_back({pair.server, POLLIN, 0});
        }
        // A timeout or an error simply starts the next round, so the stop and cut flags are
        // rechecked every 20 ms at most.
        if (::poll(watched.data(), watched.size(), 20) <= 0)
            continue;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const Pair pair = pairs[i];
            bool ended = false;
            // POLLHUP is included so a closed peer is read, gets 0, and ends the pair.
            if (watched[1 + 2 * i].revents & (POLLIN | POLLHUP)) {
                const ssize_t read = ::read(pair.seat, buffer, sizeof buffer);
                // A read of 0 or less, or a short write, ends the pair.
                ended = read <= 0 || ::write(pair.server, buffer, std::size_t(read)) != read;
            }
            if (!ended && (watched[2 + 2 * i].revents & (POLLIN | POLLHUP))) {
                const ssize_t read = ::read(pair.server, buffer, sizeof buffer);
                // Held answers are read off the server and dropped: they never reach the seat.
                ended = read <= 0 || (!holding_ && ::write(pair.seat, buffer, std::size_t(read)) != read);
            }
            if (ended) {
                ::close(pair.seat);
                ::close(pair.server);
                // The pair is only marked here and removed after the loop, so indexes into watched
                // still match pairs during the loop.
                pairs[i] = {-1, -1};
            }
        }
        std::erase_if(pairs, [](const Pair& pair) { return pair.seat < 0; });
        // Accepted after the pairs polled, so a new one is polled from the next round on.
        if (watched[0].revents & POLLIN) {
            const int seat = ::accept(listener_, nullptr, nullptr);
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in address = loopback(serverPort_);
            // If the server does not accept, the seat's connection is closed at once rather than
            // kept without a partner.
            if (::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                pairs.push_back({seat, server});
            } else {
                ::close(seat);
                ::close(server);
            }
        }
    }
    // On stopping, every open pair is closed.
    closeAll();
}

} // namespace testing_support
