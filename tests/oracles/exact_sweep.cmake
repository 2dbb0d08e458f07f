# Every worked example with one input at a time scaled by 10^k, k = -12..12,
# against the capabilities' formulas in 50-digit arithmetic: exact_sweep.py
# reads the requests and answers of `ov-sweep --json` and fails on any solved
# value more than 1e-9 off that exact_sweep_known.txt does not list with its
# reason (or on a listed one that is no longer off).
add_test(NAME oracle.exact_sweep
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_LIST_DIR}/exact_sweep.py" "$<TARGET_FILE:ov-sweep>"
          "${CMAKE_CURRENT_LIST_DIR}/exact_sweep_known.txt")
