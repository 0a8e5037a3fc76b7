// Writing an operand straight into a question text, without a string of its own.
#pragma once

#include <cstddef>

#include "generator.h"

// Room for any operand text: "-1.23456789012346E-308" and the like.
inline constexpr std::size_t kOperandTextMax = 32;

// Writes formatOperand(value) at out and returns the end.
char* writeOperand(char* out, double value);
