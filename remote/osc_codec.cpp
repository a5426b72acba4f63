/*
 * Reads and writes OSC packets in big-endian words padded to four bytes. DecodeOscPacket caps the
 * size and hands off to DecodeElement, which sends messages to DecodeMessage and walks bundles
 * element by element, one level deeper each time. Every message read goes through a Reader that
 * keeps a position and refuses any read past the end. A failure anywhere empties the output, so a
 * packet's messages are taken all together or not at all. Encoding writes the same padded layout
 * with PutString and PutU32.
 */
#include "remote/osc_codec.h"

#include <cstring>

namespace {

// Seven characters and the terminating null; all eight bytes are compared, so the null must be
// present.
constexpr char BundleTag[] = "#bundle";  // with its null, eight bytes
constexpr size_t BundleTagBytes = 8;
constexpr size_t TimeTagBytes = 8;
constexpr uint64_t Immediately = 1;

// Rounds up to a multiple of four: 5 gives 8, 8 stays 8, 0 stays 0.
size_t Padded(size_t n) { return (n + 3) & ~size_t{3}; }

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           static_cast<uint32_t>(p[3]);
}

void PutU32(std::string* out, uint32_t v) {
    const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    out->append(bytes, 4);
}

// A string and its nulls up to the next four bytes.
void PutString(std::string* out, const std::string& s) {
    out->append(s);
    // There is always at least one null: "abc" gets one, and "abcd" gets four, up to eight bytes.
    out->append(Padded(s.size() + 1) - s.size(), '\0');
}

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool String(std::string* out) {
        const size_t left = size_ - at_;
        const void* end = std::memchr(data_ + at_, 0, left);
        if (end == nullptr) return false;
        const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - (data_ + at_));
        // The null must be found within the remaining bytes, and the padded length must fit too.
        // "abcde\0" with only six bytes left needs eight, so it is refused.
        const size_t taken = Padded(length + 1);
        if (taken > left) return false;
        out->assign(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += taken;
        return true;
    }
    bool U32(uint32_t* out) {
        if (size_ - at_ < 4) return false;
        *out = ReadU32(data_ + at_);
        at_ += 4;
        return true;
    }
    bool Blob(std::string* out) {
        uint32_t n = 0;
        // n is checked against the remaining bytes before Padded(n), so the rounding cannot wrap
        // around. A 5-byte blob takes 8.
        if (!U32(&n) || n > size_ - at_ || Padded(n) > size_ - at_) return false;
        out->assign(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += Padded(n);
        return true;
    }
    // A message must use exactly its bytes; trailing data refuses it.
    bool Done() const { return at_ == size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

bool DecodeMessage(const uint8_t* data, size_t size, std::vector<OscMessage>* out) {
    Reader r(data, size);
    OscMessage m;
    std::string tags;
    if (!r.String(&m.address) || m.address.empty() || m.address[0] != '/') return false;
    // A bare "," means no arguments.
    if (!r.String(&tags) || tags.empty() || tags[0] != ',') return false;
    for (size_t t = 1; t < tags.size(); ++t) {
        OscArg a;
        a.type = tags[t];
        uint32_t word = 0;
        switch (a.type) {
        case 'i':
            if (!r.U32(&word)) return false;
            // The word is read as two's complement for 'i' and copied bit for bit into the float
            // for 'f'.
            a.i = static_cast<int32_t>(word);
            break;
        case 'f':
            if (!r.U32(&word)) return false;
            std::memcpy(&a.f, &word, sizeof a.f);
            break;
        case 's':
            if (!r.String(&a.s)) return false;
            break;
        case 'b':
            if (!r.Blob(&a.s)) return false;
            break;
        case 'T':
        case 'F':
        // These tags take no bytes of the payload.
        case 'N': break;
        default: return false;
        }
        m.args.push_back(std::move(a));
    }
    if (!r.Done()) return false;
    out->push_back(std::move(m));
    return true;
}

bool DecodeElement(const uint8_t* data, size_t size, int depth, std::vector<OscMessage>* out) {
    if (size == 0 || size % 4 != 0) return false;
    // A '/' first means a message; anything else must be "#bundle" followed by its time tag.
    if (data[0] == '/') return DecodeMessage(data, size, out);
    if (size < BundleTagBytes + TimeTagBytes || std::memcmp(data, BundleTag, BundleTagBytes) != 0) return false;
    // Checked only for bundles, after messages have been routed. Bundles at depths 0 through 7 are
    // read, and a message inside the deepest one is still taken.
    if (depth >= OscMaxBundleDepth) return false;
    // The time tag is skipped unread. A bundle with no elements is accepted and adds nothing.
    size_t at = BundleTagBytes + TimeTagBytes;
    while (at < size) {
        if (size - at < 4) return false;
        const uint32_t n = ReadU32(data + at);
        at += 4;
        // An element's size must fit in what is left. A size of 0, or one that is not a multiple
        // of four, is refused by the nested call.
        if (n > size - at || !DecodeElement(data + at, n, depth + 1, out)) return false;
        at += n;
    }
    return true;
}

}  // namespace

OscArg OscArg::Int(int32_t v) {
    OscArg a;
    a.type = 'i';
    a.i = v;
    return a;
}

OscArg OscArg::Float(float v) {
    OscArg a;
    a.type = 'f';
    a.f = v;
    return a;
}

OscArg OscArg::String(std::string v) {
    OscArg a;
    a.type = 's';
    a.s = std::move(v);
    return a;
}

OscArg OscArg::Blob(std::string bytes) {
    OscArg a;
    a.type = 'b';
    a.s = std::move(bytes);
    return a;
}

OscArg OscArg::Bool(bool v) {
    OscArg a;
    a.type = v ? 'T' : 'F';
    return a;
}

double OscArg::Number() const {
    switch (type) {
    case 'i': return i;
    case 'f': return f;
    case 'T': return 1.0;
    // 'F', 'N', strings and blobs all count as 0.
    default: return 0.0;
    }
}

bool DecodeOscPacket(const uint8_t* data, size_t size, std::vector<OscMessage>* out) {
    out->clear();
    if (size > OscMaxPacketBytes || !DecodeElement(data, size, 0, out)) {
        // Emptied again because elements of a bundle decoded before the failure were already
        // pushed.
        out->clear();
        return false;
    }
    return true;
}

std::string EncodeOscMessage(const OscMessage& message) {
    std::string out;
    PutString(&out, message.address);
    std::string tags = ",";
    // T, F and N appear only here, as tags; the switch below writes no bytes for them.
    for (const OscArg& a : message.args) tags += a.type;
    PutString(&out, tags);
    for (const OscArg& a : message.args) {
        switch (a.type) {
        case 'i': PutU32(&out, static_cast<uint32_t>(a.i)); break;
        case 'f': {
            uint32_t word = 0;
            std::memcpy(&word, &a.f, sizeof word);
            PutU32(&out, word);
            break;
        }
        case 's': PutString(&out, a.s); break;
        case 'b':
            // A blob is its size word, then its bytes padded with nulls, and it has no terminating
            // null of its own.
            PutU32(&out, static_cast<uint32_t>(a.s.size()));
            out.append(a.s);
            out.append(Padded(a.s.size()) - a.s.size(), '\0');
            break;
        default: break;
        }
    }
    return out;
}

std::string EncodeOscBundle(const std::vector<OscMessage>& messages) {
    std::string out(BundleTag, BundleTagBytes);
    // The 64-bit time tag is written as two words, 0 and then 1.
    PutU32(&out, static_cast<uint32_t>(Immediately >> 32));
    PutU32(&out, static_cast<uint32_t>(Immediately));
    for (const OscMessage& m : messages) {
        const std::string element = EncodeOscMessage(m);
        // Each element is prefixed by its size, which is always a multiple of four, since the
        // encoded messages are padded.
        PutU32(&out, static_cast<uint32_t>(element.size()));
        out += element;
    }
    return out;
}
