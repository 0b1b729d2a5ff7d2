#include "platform/PropertyListBounds.h"

#include <algorithm>
#include <vector>

namespace PropertyListBounds {
namespace {

quint64 bigEndian(const uchar* p, int size)
{
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | p[i];
    return value;
}

// The objects of a binary property list: a marker byte (type in the high nibble, a count or size in the low),
// found through the offset table that the 32-byte trailer describes.
class BinaryObjects {
public:
    struct Object {
        int type = 0;
        quint64 count = 0;   // elements of a container, bytes or units of a string or data
        quint64 payload = 0; // where the elements or bytes start
    };

    explicit BinaryObjects(const QByteArray& data)
        : m_p(reinterpret_cast<const uchar*>(data.constData())),
          m_size(static_cast<quint64>(data.size()))
    {
        if (m_size < 8 + 32)
            return;
        const uchar* trailer = m_p + m_size - 32;
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        m_count = bigEndian(trailer + 8, 8);
        m_top = bigEndian(trailer + 16, 8);
        m_table = bigEndian(trailer + 24, 8);
        const quint64 end = m_size - 32;
        m_valid = m_offsetSize >= 1 && m_offsetSize <= 8 && m_refSize >= 1 && m_refSize <= 8 && m_count > 0
                  && m_top < m_count && m_table >= 8 && m_table < end
                  && m_count <= (end - m_table) / static_cast<quint64>(m_offsetSize);
    }

    bool valid() const { return m_valid; }
    quint64 count() const { return m_count; }
    quint64 top() const { return m_top; }

    std::optional<Object> object(quint64 index) const
    {
        const quint64 offset = bigEndian(m_p + m_table + index * static_cast<quint64>(m_offsetSize), m_offsetSize);
        if (offset < 8 || offset >= m_table)
            return std::nullopt;
        Object o;
        o.type = m_p[offset] >> 4;
        o.count = m_p[offset] & 0x0f;
        o.payload = offset + 1;
        const bool counted =
            o.type == 0x4 || o.type == 0x5 || o.type == 0x6 || o.type == 0xa || o.type == 0xc || o.type == 0xd;
        if (counted && o.count == 0x0f) {
            // The count follows as an integer object of 1, 2, 4 or 8 bytes.
            if (o.payload >= m_table || (m_p[o.payload] >> 4) != 0x1 || (m_p[o.payload] & 0x0f) > 3)
                return std::nullopt;
            const int size = 1 << (m_p[o.payload] & 0x0f);
            if (o.payload + 1 + static_cast<quint64>(size) > m_table)
                return std::nullopt;
            o.count = bigEndian(m_p + o.payload + 1, size);
            o.payload += 1 + static_cast<quint64>(size);
        }
        return o;
    }

    // The object references of a container, in order; nullopt when they do not fit in the file.
    std::optional<std::vector<quint64>> references(const Object& o) const
    {
        const quint64 refs = o.type == 0xd ? o.count * 2 : o.count;
        if (o.count > m_table || refs > (m_table - o.payload) / static_cast<quint64>(m_refSize))
            return std::nullopt;
        std::vector<quint64> out;
        out.reserve(refs);
        for (quint64 i = 0; i < refs; ++i) {
            const quint64 ref = bigEndian(m_p + o.payload + i * static_cast<quint64>(m_refSize), m_refSize);
            if (ref >= m_count)
                return std::nullopt;
            out.push_back(ref);
        }
        return out;
    }

    // Whether a string holds a NUL character; nullopt when its characters do not fit in the file.
    std::optional<bool> holdsNul(const Object& o) const
    {
        const quint64 unit = o.type == 0x6 ? 2 : 1;
        if (o.count > m_table || o.count * unit > m_table - o.payload)
            return std::nullopt;
        for (quint64 i = 0; i < o.count; ++i) {
            const uchar* at = m_p + o.payload + i * unit;
            if (at[0] == 0 && (unit == 1 || at[1] == 0))
                return true;
        }
        return false;
    }

private:
    const uchar* m_p;
    quint64 m_size;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_count = 0;
    quint64 m_top = 0;
    quint64 m_table = 0;
    bool m_valid = false;
};

quint64 payloadBytes(const BinaryObjects::Object& o)
{
    switch (o.type) {
    case 0x4:
    case 0x5:
        return o.count;
    case 0x6:
        return o.count * 2;
    default:
        return 0;
    }
}

} // namespace

std::optional<QString> checkBinary(const QByteArray& data)
{
    const BinaryObjects objects(data);
    if (!objects.valid())
        return QStringLiteral("malformed binary property list");
    // Each object's cost once every reference is expanded; computed once per object, bottom up, without recursion.
    // An object reached again is not walked again, so its height is kept: under a deeper reference its expanded
    // tree reaches deeper than where it was first seen.
    struct Cost {
        int state = 0; // 0 not seen, 1 on the path, 2 done
        qint64 nodes = 0;
        qint64 bytes = 0;
        int height = 0; // levels of its expanded tree, itself included
    };
    std::vector<Cost> cost(objects.count());
    struct Frame {
        quint64 index;
        std::vector<quint64> children;
        size_t next = 0;
    };
    std::vector<Frame> path;
    auto enter = [&](quint64 index) -> std::optional<QString> {
        const auto o = objects.object(index);
        if (!o)
            return QStringLiteral("malformed binary property list");
        // The reader of the lists asserts that a text's length is that of a C string: a NUL inside would abort.
        if (o->type == 0x5 || o->type == 0x6) {
            const auto nul = objects.holdsNul(*o);
            if (!nul)
                return QStringLiteral("malformed binary property list");
            if (*nul)
                return QStringLiteral("a string or key holds a NUL character");
        }
        Frame frame{index, {}, 0};
        if (o->type == 0xa || o->type == 0xc || o->type == 0xd) {
            auto refs = objects.references(*o);
            if (!refs)
                return QStringLiteral("malformed binary property list");
            frame.children = std::move(*refs);
        }
        if (static_cast<int>(path.size()) >= kMaxDepth)
            return QStringLiteral("nested deeper than %1 levels").arg(kMaxDepth);
        cost[index] = {1, 1, static_cast<qint64>(std::min<quint64>(payloadBytes(*o), kMaxPayloadBytes + 1)), 1};
        path.push_back(std::move(frame));
        return std::nullopt;
    };
    if (auto why = enter(objects.top()))
        return why;
    while (!path.empty()) {
        Frame& frame = path.back();
        if (frame.next == frame.children.size()) {
            Cost& done = cost[frame.index];
            done.state = 2;
            const quint64 finished = frame.index;
            path.pop_back();
            if (!path.empty()) {
                Cost& parent = cost[path.back().index];
                parent.height = std::max(parent.height, cost[finished].height + 1);
                parent.nodes = std::min(parent.nodes + cost[finished].nodes, kMaxNodes + 1);
                parent.bytes = std::min(parent.bytes + cost[finished].bytes, kMaxPayloadBytes + 1);
                if (parent.nodes > kMaxNodes || parent.bytes > kMaxPayloadBytes)
                    return QStringLiteral("expands to more than %1 objects or %2 bytes")
                        .arg(kMaxNodes)
                        .arg(kMaxPayloadBytes);
            }
            continue;
        }
        const quint64 child = frame.children[frame.next++];
        const Cost& seen = cost[child];
        if (seen.state == 1)
            return QStringLiteral("an object contains itself");
        if (seen.state == 2) {
            if (static_cast<qint64>(path.size()) + seen.height > kMaxDepth)
                return QStringLiteral("nested deeper than %1 levels").arg(kMaxDepth);
            Cost& parent = cost[frame.index];
            parent.height = std::max(parent.height, seen.height + 1);
            parent.nodes = std::min(parent.nodes + seen.nodes, kMaxNodes + 1);
            parent.bytes = std::min(parent.bytes + seen.bytes, kMaxPayloadBytes + 1);
            if (parent.nodes > kMaxNodes || parent.bytes > kMaxPayloadBytes)
                return QStringLiteral("expands to more than %1 objects or %2 bytes")
                    .arg(kMaxNodes)
                    .arg(kMaxPayloadBytes);
            continue;
        }
        if (auto why = enter(child))
            return why;
    }
    if (cost[objects.top()].nodes > kMaxNodes || cost[objects.top()].bytes > kMaxPayloadBytes)
        return QStringLiteral("expands to more than %1 objects or %2 bytes").arg(kMaxNodes).arg(kMaxPayloadBytes);
    return std::nullopt;
}

}
