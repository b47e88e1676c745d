// The libcurl transport against a small HTTP server on a loopback socket inside the test.
#include "olap/providers/xmla/CurlHttpTransport.h"
#include "olap/util/OlapError.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

using olap::providers::xmla::CurlHttpTransport;
using olap::providers::xmla::HttpOptions;
using olap::providers::xmla::HttpRequest;

namespace {

//! Accepts one connection on a loopback port, reads the request (unless READREQUEST is false)
//! and hands the socket to SERVE.
class OneShotServer {
public:
    explicit OneShotServer(std::function<void(int socket, const std::string& request)> serve, bool readRequest = true)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_listener, 1) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on loopback");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, serve, readRequest] {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            std::string request;
            char buffer[4096];
            while (readRequest && request.find("</SOAP-ENV:Envelope>") == std::string::npos) {
                const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            received = request;
            serve(client, request);
            ::close(client);
        });
    }
    ~OneShotServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/xmla"; }

    std::string received;

private:
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

void SendAll(int socket, const std::string& text)
{
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

// Answers nothing and returns when the client hangs up.
void WaitForClose(int socket, const std::string&)
{
    char c = 0;
    while (::recv(socket, &c, 1, 0) > 0) { }
}

std::string ErrorOf(const HttpRequest& request, const HttpOptions& options)
{
    try {
        CurlHttpTransport().Post(request, options);
    } catch (const olap::OlapError& e) {
        return e.what();
    }
    return "(no error)";
}

const std::string kBody = "<SOAP-ENV:Envelope></SOAP-ENV:Envelope>";

} // namespace

TEST(CurlHttpTransport, PostsSoapAndReturnsStatusTypeAndBody)
{
    OneShotServer server([](int socket, const std::string&) {
        SendAll(socket, "HTTP/1.1 500 Server Error\r\nContent-Type: text/xml\r\nContent-Length: 5\r\n\r\nfault");
    });
    const auto response = CurlHttpTransport().Post(
        {server.Url(), "urn:schemas-microsoft-com:xml-analysis:Execute", kBody}, HttpOptions {});
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.contentType, "text/xml");
    EXPECT_EQ(response.body, "fault");
    EXPECT_NE(
        server.received.find("SOAPAction: \"urn:schemas-microsoft-com:xml-analysis:Execute\""), std::string::npos);
    EXPECT_NE(server.received.find("Content-Type: text/xml; charset=utf-8"), std::string::npos);
    EXPECT_EQ(server.received.find("Authorization"), std::string::npos);
}

TEST(CurlHttpTransport, AnswersOverTheLimitFailWithTheLimitNamed)
{
    const std::string big(3000, 'x');
    for (const bool withLength : {true, false}) {
        OneShotServer server([&](int socket, const std::string&) {
            SendAll(socket,
                "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n"
                    + (withLength ? "Content-Length: " + std::to_string(big.size()) + "\r\n" : std::string())
                    + "Connection: close\r\n\r\n" + big);
        });
        HttpOptions options;
        options.maxResponseBytes = 1000;
        const std::string message = ErrorOf({server.Url(), "a", kBody}, options);
        EXPECT_NE(message.find("larger than the limit of 1000 bytes"), std::string::npos)
            << (withLength ? "with" : "without") << " Content-Length: " << message;
        EXPECT_NE(message.find("Max Response Size"), std::string::npos) << message;
    }
}

TEST(CurlHttpTransport, CancellationAndTimeOutStopAWaitingRequest)
{
    // The connection's own flag and a query's token stop a request alike.
    for (const bool byToken : {false, true}) {
        std::atomic<bool> cancel {false};
        olap::CancellationToken token;
        OneShotServer server(WaitForClose);
        HttpOptions options;
        if (byToken)
            options.token = &token;
        else
            options.cancel = &cancel;
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (byToken)
                token.Cancel();
            else
                cancel.store(true);
        });
        // The server never answers: only the cancel ends the request.
        const std::string message = ErrorOf({server.Url(), "a", kBody}, options);
        canceller.join();
        EXPECT_NE(message.find("was cancelled"), std::string::npos) << (byToken ? "token: " : "flag: ") << message;
    }
    {
        OneShotServer server(WaitForClose);
        HttpOptions options;
        options.timeoutSeconds = 1;
        const std::string message = ErrorOf({server.Url(), "a", kBody}, options);
        EXPECT_NE(message.find("did not answer in time"), std::string::npos) << message;
        EXPECT_NE(message.find("Timeout"), std::string::npos) << message;
    }
}

TEST(CurlHttpTransport, CredentialsGoOnlyOverHttpsAndNeverIntoMessages)
{
    HttpOptions options;
    options.user = "ann";
    options.password = "s3cret";
    const std::string plain = ErrorOf({"http://127.0.0.1:1/xmla", "a", kBody}, options);
    EXPECT_NE(plain.find("only over https"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("s3cret"), std::string::npos) << plain;
    const std::string inAddress = ErrorOf({"http://ann:s3cret@127.0.0.1:1/xmla", "a", kBody}, HttpOptions {});
    EXPECT_NE(inAddress.find("only over https"), std::string::npos) << inAddress;
    EXPECT_EQ(inAddress.find("s3cret"), std::string::npos) << inAddress;
    // A plain-text server on an https address fails the TLS handshake; the password stays out.
    OneShotServer server([](int socket, const std::string&) { SendAll(socket, "HTTP/1.1 200 OK\r\n\r\n"); }, false);
    std::string address = server.Url();
    address.replace(0, 4, "https");
    const std::string tls = ErrorOf({address, "a", kBody}, options);
    EXPECT_NE(tls.find("secure connection"), std::string::npos) << tls;
    EXPECT_EQ(tls.find("s3cret"), std::string::npos) << tls;
}
