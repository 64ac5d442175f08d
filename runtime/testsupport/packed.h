// Record buffers are packed: a reference to one of their number fields may be misaligned, which
// is undefined behaviour. Tests compare a copy: EXPECT_EQ(rt::test::packed(LAND().FarmNumber), 1u).
#pragma once

namespace rt::test {

// The value of a packed record field, taken by value so no reference to the field is made.
template<class T>
constexpr T packed(T value)
{
    return value;
}

} // namespace rt::test
