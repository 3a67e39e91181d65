# The fuzzing build (-DMIRABO_FUZZ=ON): clang only. Everything is built with the fuzzer's
# coverage and with AddressSanitizer and UndefinedBehaviorSanitizer, so the readers the targets
# in tests/fuzz/ call are instrumented as well; only those targets link the libFuzzer driver.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "MIRABO_FUZZ needs clang (CXX=clang++), not ${CMAKE_CXX_COMPILER_ID}")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer -gline-tables-only)
add_link_options(-fsanitize=address,undefined)
