#pragma once

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

#include <array>
#include <memory>

// What the clients of this folder share. Nothing outside it includes this header.
namespace teskar {

/// Header lines or recipients, as libcurl takes them.
class CurlList {
public:
    void append(const QByteArray& line);
    curl_slist* get() const { return list_.get(); }

private:
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> list_{nullptr, curl_slist_free_all};
};

/// A libcurl handle that is safe in any thread and verifies the certificate and name of every TLS peer: against the
/// system's authorities, or against those of the file that the environment variable SSL_CERT_FILE names.
class CurlHandle {
public:
    CurlHandle();

    /// Forgets the options of the last transfer; cookies stay.
    void reset();

    template <class Argument>
    void set(CURLoption option, Argument argument)
    {
        check(curl_easy_setopt(get(), option, argument));
    }
    void set(CURLoption option, const QString& text) { set(option, text.toUtf8().constData()); }

    CURLcode perform();
    /// The reason for the failure `code` of the last transfer.
    QString reason(CURLcode code) const;
    CURL* get() const { return handle_.get(); }

private:
    void check(CURLcode code) const;

    std::array<char, CURL_ERROR_SIZE> reason_{};
    std::unique_ptr<CURL, void (*)(CURL*)> handle_;
};

} // namespace teskar
