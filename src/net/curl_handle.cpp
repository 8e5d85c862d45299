/*
 * Wraps libcurl for the clients of this folder: an owned list of lines, a handle whose setup
 * failures become Error, and a watch that ends quiet transfers. A handle starts from reset(),
 * takes its options and the watch, then performs; list and watch must outlive that transfer.
 */
#include "net/curl_handle.h"

#include "base/error.h"

#include <utility>

namespace teskar {

void CurlList::append(const QByteArray& line)
{
    curl_slist* head = curl_slist_append(list_.get(), line.constData());
    if (!head)
        throw std::bad_alloc();
    // For a non-empty list libcurl returns the same head, so resetting to it here would free the
    // list still in use.
    if (!list_)
        list_.reset(head);
}

CurlHandle::CurlHandle() : handle_(curl_easy_init(), curl_easy_cleanup)
{
    if (!handle_)
        throw Error("无法初始化网络组件。");
    reset();
}

void CurlHandle::reset()
{
    curl_easy_reset(get());
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_ERRORBUFFER, reason_.data());
    if (const QString authorities = qEnvironmentVariable("SSL_CERT_FILE"); !authorities.isEmpty())
        set(CURLOPT_CAINFO, authorities);
}

CURLcode CurlHandle::perform()
{
    return curl_easy_perform(get());
}

QString CurlHandle::reason(CURLcode code) const
{
    if (SilenceWatch::timed_out(code))
        return "连接超时。";
    return QString::fromUtf8(reason_[0] != '\0' ? reason_.data() : curl_easy_strerror(code));
}

void CurlHandle::check(CURLcode code) const
{
    if (code != CURLE_OK)
        throw Error(curl_easy_strerror(code));
}

void SilenceWatch::watch(CurlHandle& curl)
{
    curl.set(CURLOPT_XFERINFOFUNCTION, &on_progress);
    curl.set(CURLOPT_XFERINFODATA, this);
    curl.set(CURLOPT_NOPROGRESS, 0L);
    restart();
}

int SilenceWatch::on_progress(void* user, curl_off_t /*to_get*/, curl_off_t got, curl_off_t /*to_send*/,
                              curl_off_t sent)
{
    auto& self = *static_cast<SilenceWatch*>(user);
    // libcurl asks at least once a second, however quiet the line.
    if (self.stop_requested_ && self.stop_requested_()) {
        self.stopped_ = true;
        return 1;
    }
    // exchange() stores the new total and yields the old one: 500 bytes, then 700, restarts the
    // clock, while 700 again lets it run on.
    if (std::exchange(self.moved_, got + sent) != got + sent)
        self.restart();
    return self.silence_.hasExpired(self.timeout_.count()) ? 1 : 0;
}

} // namespace teskar
