#pragma once

#include <QString>

namespace vesk {

// Starts a newly installed Vesk once this one has shut down. Declared in the program's main
// function before the single-instance guard, so it is destroyed (and starts the new program) after
// that guard is gone and the new copy does not find this one still running. GUI thread.
class UpdateRelaunch {
 public:
  UpdateRelaunch() = default;
  ~UpdateRelaunch();
  UpdateRelaunch(const UpdateRelaunch &) = delete;
  UpdateRelaunch &operator=(const UpdateRelaunch &) = delete;

  // The program to start at shut-down.
  void arm(const QString &program) { mProgram = program; }
  bool isArmed() const { return !mProgram.isEmpty(); }
  QString program() const { return mProgram; }
  // Starts the armed program, detached, and disarms; false when nothing was armed or it did not
  // start.
  bool launch();

 private:
  QString mProgram;
};

}  // namespace vesk
