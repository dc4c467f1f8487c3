/*
 * Forks a child that runs the work under its limits and sends back the text, while the parent
 * reads to the end of the pipe and then collects the exit status and resource usage.
 */
#include "processus_enfant.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace processus_enfant {

Execution executer(const std::function<std::string()>& travail, unsigned secondes_max, rlim_t octets_max) {
  int tube[2];
  if (pipe(tube) != 0) return {"tube impossible"};
  // Buffered output would otherwise be written twice, once by each process.
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    close(tube[0]);
    const rlimit espace{octets_max, octets_max};
    setrlimit(RLIMIT_AS, &espace);
    alarm(secondes_max);
    const std::string texte = travail();
    [[maybe_unused]] const auto ecrits = write(tube[1], texte.data(), texte.size());
    _exit(0);
  }
  // Without this the parent would hold a writing end itself and its read would never reach the
  // end. Reading comes before waiting because a child blocked on a full pipe could not finish.
  close(tube[1]);
  Execution e;
  char tampon[512];
  for (ssize_t n; (n = read(tube[0], tampon, sizeof tampon)) > 0;) e.texte.append(tampon, static_cast<std::size_t>(n));
  close(tube[0]);
  int statut = 0;
  rusage usage{};
  wait4(pid, &statut, 0, &usage);
  if (WIFSIGNALED(statut)) {
    e.texte.clear();
    e.signal = WTERMSIG(statut);
  }
  e.processeur = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  e.pic_ko = usage.ru_maxrss;
  return e;
}

}  // namespace processus_enfant
