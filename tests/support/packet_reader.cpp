/*
 * Parses a packet with a cursor that only moves forward: the header words, then message after
 * message until a zero type word. read_packet checks the remaining length before reading words and
 * the date, because the cursor does not do so itself. A failure returns at once with `error` set
 * and keeps the messages read so far.
 */
#include "support/packet_reader.h"

#include <cstring>

namespace {

class Bytes {
public:
    explicit Bytes(const std::string& b) : b_(b) {}
    bool left(std::size_t n) const { return pos_ + n <= b_.size(); }
    std::size_t pos() const { return pos_; }
    uint16_t word()
    {
        // The low byte comes first: 02 00 gives 2. The unsigned casts keep bytes from 80h up from
        // being sign-extended.
        uint16_t w = static_cast<uint16_t>(static_cast<unsigned char>(b_[pos_]) |
                                           static_cast<unsigned char>(b_[pos_ + 1]) << 8);
        pos_ += 2;
        return w;
    }
    std::string fixed(std::size_t n)
    {
        std::string s = b_.substr(pos_, n);
        pos_ += n;
        // The cursor has moved by the full width, but the value ends at the first NUL; c_str()
        // supplies one when the field is full.
        return s.substr(0, std::strlen(s.c_str()));
    }
    // The bytes up to the next NUL (passed); false when there is none.
    bool string(std::string* out)
    {
        std::size_t nul = b_.find('\0', pos_);
        if (nul == std::string::npos)
            return false;
        *out = b_.substr(pos_, nul - pos_);
        pos_ = nul + 1;
        return true;
    }

private:
    // A reference, so the string must outlive the reader.
    const std::string& b_;
    std::size_t pos_ = 0;
};

}  // namespace

ReadPacket read_packet(const std::string& bytes)
{
    ReadPacket packet;
    Bytes in(bytes);
    if (!in.left(58)) {
        packet.error = "shorter than a packet header";
        return packet;
    }
    for (int i = 0; i < 29; ++i)
        packet.header_words.push_back(in.word());
    while (in.left(2)) {
        uint16_t type = in.word();
        if (type == 0) {
            packet.terminated = !in.left(1);
            packet.ok = packet.terminated;
            if (!packet.ok)
                packet.error = "bytes after the terminator";
            return packet;
        }
        // Six words (12 bytes) and the 20-byte date are checked together, so the reads below need
        // no check of their own. The number in the error counts from 0.
        if (type != 2 || !in.left(12 + 20)) {
            packet.error = "message " + std::to_string(packet.messages.size()) +
                           " is cut or of type " + std::to_string(type);
            return packet;
        }
        PackedMsg m;
        m.orig_node = in.word();
        m.dest_node = in.word();
        m.orig_net = in.word();
        m.dest_net = in.word();
        m.attribute = in.word();
        m.cost = in.word();
        m.date = in.fixed(20);
        if (!in.string(&m.to) || !in.string(&m.from) || !in.string(&m.subject) ||
            !in.string(&m.text)) {
            packet.error = "message " + std::to_string(packet.messages.size()) + " is cut";
            return packet;
        }
        packet.messages.push_back(m);
    }
    // Reached when fewer than two bytes are left where a type word should stand.
    packet.error = "no terminator";
    return packet;
}
