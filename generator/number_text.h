// Writing an operand or an answer straight into a buffer, without a string of its own.
#pragma once

#include <cstddef>

#include "generator.h"

// Room for any operand or answer text: "-1.23456789012346E-308" and the like.
inline constexpr std::size_t kOperandTextMax = 32;

// Writes formatOperand(value) at out and returns the end.
char* writeOperand(char* out, double value);
// Writes formatAnswer(value) at out and returns the end.
char* writeAnswer(char* out, double value);
