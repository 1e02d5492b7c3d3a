#pragma once
// Work made ahead on one thread for one use on another: a start stretches passwords on a thread of
// its own while other set-up runs, and the step that needs one takes what was made instead of
// making it again. A piece of work is named by its inputs (which may hold a password); it is taken
// once, and its inputs and value are wiped when it is taken or forgotten.
//
// A taker waits for a piece of its inputs that is being made. Every such piece has a maker working
// on it now, whose ticket finishes it or gives it up (a failure, an exception) when it goes, so no
// taker ever waits for a piece that nobody will finish. Several pieces of the same inputs may be
// made (two files that share their salt and password, say): each taker takes one of them.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace db {

// Overwrites memory that held a secret, in a way the compiler cannot leave out.
void WipeBytes(void* data, size_t size);

// Bytes wiped when they go: the inputs of a piece name the password it was made from.
struct SecretBytes
{
    std::string bytes;
    ~SecretBytes() { WipeBytes(bytes.data(), bytes.size()); }
};

template <class Value>
class MadeAhead
{
public:
    // Clears what of a value is secret; nothing for a plain value.
    using Wipe = void (*)(Value&);

    // At most `most` pieces are held at once.
    explicit MadeAhead(size_t most, Wipe wipe = nullptr) : m_most(most), m_wipe(wipe) {}
    ~MadeAhead()
    {
        for (Piece& piece : m_pieces)
            Clear(piece);
    }
    MadeAhead(const MadeAhead&) = delete;
    MadeAhead& operator=(const MadeAhead&) = delete;

    // The maker's hold on one piece while it makes it.
    class Ticket
    {
    public:
        Ticket(Ticket&& other) noexcept : m_owner(std::exchange(other.m_owner, nullptr)), m_id(other.m_id) {}
        Ticket& operator=(Ticket&&) = delete;
        Ticket(const Ticket&) = delete;
        ~Ticket()
        {
            if (m_owner)
                m_owner->Finish(m_id, nullptr);
        }
        // The piece is made: its value waits for one taker.
        void Keep(Value value)
        {
            if (m_owner)
                std::exchange(m_owner, nullptr)->Finish(m_id, &value);
        }

    private:
        friend class MadeAhead;
        Ticket(MadeAhead* owner, uint64_t id) : m_owner(owner), m_id(id) {}
        MadeAhead* m_owner;
        uint64_t m_id;
    };

    // A piece of these inputs to make now; nothing when `most` pieces are held (the work is then
    // done without being kept).
    std::optional<Ticket> Reserve(const std::string& inputs)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pieces.size() >= m_most)
            return std::nullopt;
        m_pieces.push_back({++m_serial, inputs, Value(), false});
        return Ticket(this, m_serial);
    }

    // Gives the value of a made piece of these inputs to use(Value&) and wipes the piece, waiting
    // while one is being made and none is made. False when there is none: the caller does the work.
    template <class Use>
    bool Take(const std::string& inputs, Use&& use)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;)
        {
            bool making = false;
            for (auto piece = m_pieces.begin(); piece != m_pieces.end(); ++piece)
            {
                if (piece->inputs != inputs)
                    continue;
                if (!piece->made)
                {
                    making = true;
                    continue;
                }
                Value value = std::move(piece->value);
                Clear(*piece);
                m_pieces.erase(piece);
                lock.unlock();
                use(value);
                if (m_wipe)
                    m_wipe(value);
                return true;
            }
            if (!making)
                return false;
            m_done.wait(lock);
        }
    }

    // Wipes the made pieces nobody took; those being made stay for their takers.
    void ForgetMade()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto piece = m_pieces.begin(); piece != m_pieces.end();)
        {
            if (!piece->made)
            {
                ++piece;
                continue;
            }
            Clear(*piece);
            piece = m_pieces.erase(piece);
        }
    }

private:
    struct Piece
    {
        uint64_t id;
        std::string inputs;
        Value value;
        bool made;
    };

    void Clear(Piece& piece)
    {
        WipeBytes(piece.inputs.data(), piece.inputs.size());
        if (m_wipe)
            m_wipe(piece.value);
    }

    // Made (value given) or given up (none): either way its takers stop waiting for it.
    void Finish(uint64_t id, Value* value)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto piece = m_pieces.begin(); piece != m_pieces.end(); ++piece)
            {
                if (piece->id != id)
                    continue;
                if (value)
                {
                    piece->value = std::move(*value);
                    piece->made = true;
                }
                else
                {
                    Clear(*piece);
                    m_pieces.erase(piece);
                }
                break;
            }
        }
        if (value && m_wipe)
            m_wipe(*value);
        m_done.notify_all();
    }

    const size_t m_most;
    const Wipe m_wipe;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::list<Piece> m_pieces;
    uint64_t m_serial = 0;
};

} // namespace db
