#include "terminal/pty_writer.h"

#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/os_error.h"

namespace orvik::terminal {
namespace {

enum class Progress { done, blocked, failed };

// Writes from `*written` on; the operating system's text in `error` when it fails.
Progress write_some(int master, const std::string& bytes, std::size_t& written, std::string& error) {
  while (written < bytes.size()) {
    const ssize_t n = ::write(master, bytes.data() + written, bytes.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return Progress::blocked;
    } else {
      error = platform::last_os_error();
      return Progress::failed;
    }
  }
  return Progress::done;
}

struct Answer {
  framework::Responder responder;
  std::optional<std::string> error;
};

void send(std::vector<Answer>& answers) {
  for (auto& answer : answers) {
    if (answer.error)
      answer.responder.reject(std::move(*answer.error));
    else
      answer.responder.resolve(nullptr);
  }
}

}  // namespace

bool PtyWriter::write(int master, std::string data, const framework::Responder& responder) {
  std::unique_lock lock(mutex_);
  if (ended_) {
    const std::string error = *ended_;
    lock.unlock();
    responder.reject(error);
    return false;
  }
  if (queue_.empty()) {
    std::size_t written = 0;
    std::string error;
    switch (write_some(master, data, written, error)) {
      case Progress::done:
        lock.unlock();
        responder.resolve(nullptr);
        return false;
      case Progress::failed:
        lock.unlock();
        responder.reject(std::move(error));
        return false;
      case Progress::blocked:
        queue_.push_back({std::move(data), written, responder});
        return true;
    }
  }
  queue_.push_back({std::move(data), 0, responder});
  return true;
}

bool PtyWriter::has_queued() const {
  std::lock_guard lock(mutex_);
  return !queue_.empty();
}

void PtyWriter::write_queued(int master) {
  std::vector<Answer> answers;
  {
    std::lock_guard lock(mutex_);
    while (!queue_.empty()) {
      Queued& front = queue_.front();
      std::string error;
      const Progress progress = write_some(master, front.bytes, front.written, error);
      if (progress == Progress::blocked) break;
      answers.push_back({std::move(front.responder),
                         progress == Progress::failed ? std::optional(std::move(error)) : std::nullopt});
      queue_.pop_front();
    }
  }
  send(answers);
}

void PtyWriter::end_output(const std::string& error) {
  std::vector<Answer> answers;
  {
    std::lock_guard lock(mutex_);
    ended_ = error;
    for (auto& queued : queue_) answers.push_back({std::move(queued.responder), error});
    queue_.clear();
  }
  send(answers);
}

void PtyWriter::close() {
  std::vector<Answer> answers;
  {
    std::lock_guard lock(mutex_);
    ended_ = no_such_terminal;
    for (auto& queued : queue_)
      answers.push_back({std::move(queued.responder), std::string(no_such_terminal)});
    queue_.clear();
  }
  send(answers);
}

}  // namespace orvik::terminal
