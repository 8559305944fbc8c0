# The tests that take longest, with about how many seconds each takes in the sanitizer build (a
# whole suite at seven jobs on a shared machine: every test of ten seconds or more). CTest
# starts the costliest tests first, but a fresh build has no timings of its own: without these a
# run could end on one of them started last, the cores idle around it. Read by
# cmake/VeltoTestSuites.cmake (the suites added when CTest starts) and by ui/tests/CMakeLists.txt;
# a test not listed costs nothing and runs in its turn.
set(VELTO_TEST_COSTS
    ui.app.Tabs/ShellAtRest 104
    devcloud.terminal_numbers 65
    ui.app.quick.tst_order_held_strip 52
    devcloud.terminal_day.ar 32
    devcloud.terminal_day.en 32
    devcloud.terminal_layout 30
    ui.app.TillTabPagesTest 28
    devcloud.terminal_language 26
    ui.app.HistoryScreens 24
    devcloud.terminal_points 23
    ui.app.SellTab 22
    ui.app.SellScreens 22
    devcloud.terminal_day.table.ar 21
    devcloud.terminal_day.table.en 20
    ui.app.CheckoutThroughTheShell 19
    ui.app.QueueScreens 18
    ui.app.TillScreensTest 18
    ui.app.ScreensTest 17
    ui.app.ChargeScreens 16
    ui.app.SellBarAtRest 16
    lan.LanNamespaces 13
    ui.app.FloorScreens 13
    devcloud.DevCloud 12
    ui.app.quick.tst_order_notes 12
    bridge.GeneratorTest 12
    ui.app.SettingsScreens 12
    devcloud.DevCloudCore 11
    ui.app.BillScreens 11
    core.OutboxDrainKill 11
    core.OutboxDrainSoak 11
    devcloud.terminal_floor 10)

# velto_test_cost(<test>): the test's COST from the list above, when it has one.
function(velto_test_cost test)
  list(FIND VELTO_TEST_COSTS "${test}" at)
  if(at GREATER_EQUAL 0)
    math(EXPR at "${at} + 1")
    list(GET VELTO_TEST_COSTS ${at} cost)
    set_tests_properties("${test}" PROPERTIES COST ${cost})
  endif()
endfunction()

# velto_test_costs(): the COST of each listed test this directory has added.
function(velto_test_costs)
  set(names ${VELTO_TEST_COSTS})
  list(FILTER names EXCLUDE REGEX "^[0-9]+$")
  foreach(test IN LISTS names)
    if(TEST "${test}")
      velto_test_cost("${test}")
    endif()
  endforeach()
endfunction()
