# Sourced by the window's test scripts: with_x_server COMMAND... runs the
# command on a virtual X server with Mesa's software OpenGL. Under
# scripts/test.sh every test shares the one server it started
# (OV_TEST_X_SERVER is set); run alone, each command gets a server of its own.
with_x_server() {
  if [[ -n "${OV_TEST_X_SERVER:-}" ]]; then
    "$@"
  else
    xvfb-run -a -s "-screen 0 1400x900x24 -nolisten tcp" "$@"
  fi
}
