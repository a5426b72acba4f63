// Who receives the units' news over OSC: clients that sent /qiv72/subscribe
// and renewed it within the expiry, as digital mixers keep their
// subscribers. Keyed by the address and port a client sends from, which is
// where its news goes. The OSC server's thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

template <typename Endpoint>
class OscSubscriptions {
public:
    explicit OscSubscriptions(int64_t expiryMs) : expiryMs_(expiryMs) {}

    // True when `client` was not subscribed before.
    bool Renew(const Endpoint& client, int64_t nowMs) {
        Expire(nowMs);
        for (Entry& e : entries_) {
            if (e.client == client) {
                e.untilMs = nowMs + expiryMs_;
                return false;
            }
        }
        entries_.push_back({client, nowMs + expiryMs_});
        return true;
    }
    void Remove(const Endpoint& client) {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.client == client; }),
                       entries_.end());
    }
    void Expire(int64_t nowMs) {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.untilMs <= nowMs; }),
                       entries_.end());
    }
    // Every client still subscribed at `nowMs`.
    template <typename F>
    void ForEach(int64_t nowMs, F f) {
        Expire(nowMs);
        for (const Entry& e : entries_) f(e.client);
    }
    size_t Count() const { return entries_.size(); }

private:
    struct Entry {
        Endpoint client;
        int64_t untilMs;
    };
    int64_t expiryMs_;
    std::vector<Entry> entries_;
};
