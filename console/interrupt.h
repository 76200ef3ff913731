// A request to stop the program, made by a signal handler (a stop signal, a time
// limit): a system call of the file layer or the stream console that a signal cuts
// short then gives up and throws Interrupted, which no program can trap, instead of
// trying again and waiting on (a FIFO, a pipe that never speaks).
#pragma once
#include <csignal>
#include <stdexcept>

namespace tola {

inline volatile std::sig_atomic_t stop_requested = 0;

class Interrupted : public std::runtime_error {
 public:
  Interrupted() : std::runtime_error("interrotto") {}
};

// After a system call failed with EINTR: throws when a stop was asked for, else
// returns, and the call is made again.
inline void give_up_if_stopped() {
  if (stop_requested) throw Interrupted();
}

}  // namespace tola
