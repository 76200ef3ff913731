// The value of a string variable: a run of bytes in a buffer that several values may
// share. Copying a value copies no bytes (A$=B$). A buffer keeps room behind and in
// front of the bytes in use; a value may grow into that room in place when no other
// value has claimed it, so that appending to a value (S$=S$+X, B$=A$+X) or prepending
// to it (S$=X+S$) moves only the new bytes. Bytes a value has claimed are never
// changed while another value shares the buffer: a value that is written in place
// (MID$, LSET) first gets a buffer of its own.
//
// Every buffer is counted in data_memory, the one budget of a run's data (strings and
// arrays, interpreter.h's Options::memory_budget): a buffer that would pass it is not
// made, and the value stays as it was (error 7, out of memory).
#pragma once
#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace tola::tcode {

// The memory a run's data takes, in bytes: string buffers (counted here) and the
// elements of arrays (counted by the interpreter); budget is the run's limit. One
// program runs in a process at a time, and a string value has no run to ask, so the
// count is the process's.
struct DataMemory {
  std::size_t text = 0;    // the bytes of every string buffer, with its header
  std::size_t arrays = 0;  // the elements of every array
  std::size_t poked = 0;   // the bytes POKE has stored outside the screen, with their room
  std::size_t budget = std::size_t{256} << 20;
  std::size_t used() const { return text + arrays + poked; }
  std::size_t left() const { return used() >= budget ? 0 : budget - used(); }
};
inline DataMemory data_memory;

// Error 7: a buffer past the budget (errors.h's raise, without its header here).
[[noreturn, gnu::cold]] void out_of_data_memory();

class Text {
 public:
  Text() = default;
  explicit Text(std::string_view s) { assign(s); }
  Text(const Text& o) : buf_(o.buf_), p_(o.p_), len_(o.len_) {
    if (buf_) ++buf_->refs;
  }
  Text(Text&& o) noexcept
      : buf_(std::exchange(o.buf_, nullptr)), p_(std::exchange(o.p_, nullptr)), len_(std::exchange(o.len_, 0)) {}
  // o may be this value itself (A$=A$): its fields are read before release() clears them.
  Text& operator=(const Text& o) {
    Buf* const b = o.buf_;
    char* const p = o.p_;
    const std::size_t n = o.len_;
    if (b) ++b->refs;
    release();
    buf_ = b;
    p_ = p;
    len_ = n;
    return *this;
  }
  Text& operator=(Text&& o) noexcept {
    if (this != &o) {
      release();
      buf_ = std::exchange(o.buf_, nullptr);
      p_ = std::exchange(o.p_, nullptr);
      len_ = std::exchange(o.len_, 0);
    }
    return *this;
  }
  Text& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  ~Text() { release(); }

  std::size_t size() const { return len_; }
  bool empty() const { return len_ == 0; }
  std::string_view view() const { return {p_, len_}; }
  operator std::string_view() const { return view(); }  // NOLINT: read as a view wherever a string is read
  std::string str() const { return std::string(p_, len_); }

  // The value becomes s (which may be a view of this value or of a value sharing its
  // buffer: it is read before anything is released).
  void assign(std::string_view s) {
    // an empty view may have no bytes at all (a null pointer): nothing is copied from it;
    // a large buffer goes back to the budget when its value is emptied
    if (buf_ && buf_->refs == 1 && s.size() <= buf_->cap && (!s.empty() || buf_->cap <= keep_when_emptied)) {
      if (!s.empty()) std::memmove(buf_->bytes(), s.data(), s.size());
      p_ = buf_->bytes();
      len_ = s.size();
      claim_own();
      return;
    }
    if (s.empty()) {
      release();
      return;
    }
    Buf* b = Buf::make(s.size(), 0);
    std::memcpy(b->bytes(), s.data(), s.size());
    release();
    adopt(b, 0, s.size());
  }

  // Adds s after the value; s may be a view of any value.
  void append(std::string_view s) {
    if (s.empty()) return;  // also keeps a null pointer away from memcpy
    if (buf_ && p_ + len_ == buf_->hi && static_cast<std::size_t>(buf_->end - buf_->hi) >= s.size()) {
      // past every claimed byte
      if (s.size() == 1) *buf_->hi = s[0];
      else std::memcpy(buf_->hi, s.data(), s.size());
      buf_->hi += s.size();
      len_ += s.size();
      return;
    }
    append_moving(s);
  }

  // Puts s before the value; s may be a view of any value.
  void prepend(std::string_view s) {
    if (s.empty()) return;
    if (buf_ && p_ == buf_->lo && static_cast<std::size_t>(buf_->lo - buf_->bytes()) >= s.size()) {
      // before every claimed byte
      std::memcpy(buf_->lo - s.size(), s.data(), s.size());
      buf_->lo -= s.size();
      p_ -= s.size();
      len_ += s.size();
      return;
    }
    prepend_moving(s);
  }

  // The bytes of the value, to be changed in place (the length stays): the value gets
  // a buffer of its own first when it shares one.
  char* writable() {
    if (buf_ && buf_->refs != 1) {
      const std::size_t n = len_;
      Buf* b = Buf::make(n, 0);
      std::memcpy(b->bytes(), p_, n);
      release();
      adopt(b, 0, n);
    }
    return p_;
  }

 private:
  // A buffer: the bytes up to end after the header; [lo, hi) is the part some value
  // has claimed.
  struct Buf {
    std::size_t refs, cap;
    char *lo, *hi, *end;
    char* bytes() { return reinterpret_cast<char*>(this + 1); }
    static Buf* make(std::size_t cap, std::size_t lo) {
      if (cap < 16) cap = 16;
      if (sizeof(Buf) + cap > data_memory.left()) out_of_data_memory();
      void* p = ::operator new(sizeof(Buf) + cap);
      data_memory.text += sizeof(Buf) + cap;
      Buf* b = new (p) Buf{1, cap, nullptr, nullptr, nullptr};
      b->lo = b->hi = b->bytes() + lo;
      b->end = b->bytes() + cap;
      return b;
    }
  };

  // Appending where the room behind is missing or claimed: the room of a buffer this
  // value has alone is its own again; else a new buffer, twice the length.
  [[gnu::noinline]] void append_moving(std::string_view s) {
    if (s.empty()) return;
    if (buf_ && buf_->refs == 1 && p_ + len_ != buf_->hi) {
      claim_own();
      return append(s);
    }
    const std::size_t n = len_ + s.size();
    Buf* b = Buf::make(room_for(n), 0);
    if (len_) std::memcpy(b->bytes(), p_, len_);  // an empty value has no bytes (p_ may be null)
    std::memcpy(b->bytes() + len_, s.data(), s.size());
    release();
    adopt(b, 0, n);
  }
  [[gnu::noinline]] void prepend_moving(std::string_view s) {
    if (s.empty()) return;
    if (buf_ && buf_->refs == 1 && p_ != buf_->lo) {
      claim_own();
      return prepend(s);
    }
    const std::size_t n = len_ + s.size();
    const std::size_t front = room_for(n) - n;  // as much room in front as the value takes
    Buf* b = Buf::make(front + n, front);
    std::memcpy(b->bytes() + front, s.data(), s.size());
    if (len_) std::memcpy(b->bytes() + front + s.size(), p_, len_);
    release();
    adopt(b, front, n);
  }

  static constexpr std::size_t keep_when_emptied = 4096;

  // The size of a buffer for a value of n bytes that grows: twice n, or n alone where
  // twice would pass the budget.
  static std::size_t room_for(std::size_t n) {
    return sizeof(Buf) + 2 * n > data_memory.left() ? n : 2 * n;
  }

  void adopt(Buf* b, std::size_t off, std::size_t len) {
    buf_ = b;
    p_ = b->bytes() + off;
    len_ = len;
    claim_own();
  }
  // The only value in its buffer: all that is not its own is room again.
  void claim_own() {
    buf_->lo = p_;
    buf_->hi = p_ + len_;
  }
  void release() {
    if (buf_ && --buf_->refs == 0) {
      data_memory.text -= sizeof(Buf) + buf_->cap;
      buf_->~Buf();
      ::operator delete(buf_);
    }
    buf_ = nullptr;
    p_ = nullptr;
    len_ = 0;
  }

  Buf* buf_ = nullptr;
  char* p_ = nullptr;  // the first byte of the value, in buf_
  std::size_t len_ = 0;
};

}  // namespace tola::tcode
