# The pressure vessel procedures with their lengths scaled by 10**-k, k up to
# 300, against exact arithmetic: vessel_scaling.py writes the requests and the
# exact outputs, oracle_vessel_scaling_check solves them and accepts the exact
# values or a refusal.
add_executable(oracle_vessel_scaling_check ${CMAKE_CURRENT_LIST_DIR}/vessel_scaling_check.cpp)
target_link_libraries(oracle_vessel_scaling_check PRIVATE mechanical_engineering)
add_test(NAME oracle.vessel_scaling
  COMMAND sh -c "\"${Python3_EXECUTABLE}\" \"${CMAKE_CURRENT_LIST_DIR}/vessel_scaling.py\" | \"$<TARGET_FILE:oracle_vessel_scaling_check>\"")
