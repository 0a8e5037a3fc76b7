// What went wrong with a class, as one Chinese sentence a teacher or a family reads.
#pragma once

#include <stdexcept>

namespace classroom {

class ClassError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace classroom
