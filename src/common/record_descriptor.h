#pragma once
// How an input record describes its fields to the readers that fill it: a specialization of
// `RecordDescriptor` beside the record's struct, naming the record and its fields in declaration
// order. The struct stays a plain struct; the bridge's generic reader (bridge/record_reader.h)
// reads any described record from a call's arguments.
//
//   template <>
//   struct RecordDescriptor<models::CreateTheme> {   // in namespace tallowind
//     static constexpr std::string_view name = "CreateTheme";
//     static constexpr auto fields = std::make_tuple(
//         field("projectId", &models::CreateTheme::project_id),
//         field("name", &models::CreateTheme::name),
//         field("description", &models::CreateTheme::description));
//   };

#include <concepts>
#include <string_view>
#include <tuple>

namespace tallowind {

// One field of record R: its key on the wire and the member it fills.
template <class R, class T>
struct Field {
  using Record = R;
  using Type = T;
  std::string_view key;
  T R::*member;
  bool false_when_absent = false;
};

template <class R, class T>
constexpr Field<R, T> field(std::string_view key, T R::*member) {
  return {key, member, false};
}

// A boolean field that reads as false when its key is absent (null is still refused).
template <class R>
constexpr Field<R, bool> field_or_false(std::string_view key, bool R::*member) {
  return {key, member, true};
}

// Specialized once per input record: `name` and the tuple `fields` in declaration order.
template <class R>
struct RecordDescriptor;

template <class R>
concept InputRecord = requires {
  { RecordDescriptor<R>::name } -> std::convertible_to<std::string_view>;
  RecordDescriptor<R>::fields;
};

}  // namespace tallowind
