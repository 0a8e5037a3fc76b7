// The system's reasons for a failed file operation, in Chinese, for the sentences the family's
// files and the exports show. The log's own platform texts (FileError) stay as they are.
#pragma once

#include <string>
#include <string_view>

// The reason for errno `err`: Chinese for the common ones, the system's own text otherwise.
[[nodiscard]] std::string errnoReason(int err);

// A reason some library put in English (Qt's errorString(), a std::system_error): the Chinese
// one when it is the text of a common errno or Qt's "Existing file … is not writable", else as
// given.
[[nodiscard]] std::string reasonInChinese(std::string_view reason);
