# The tests that take longest, with about how many seconds each takes in the sanitizer build (the
# whole suite of a clean clone's .ci/run on two cores at six jobs: every test of ten seconds or
# more). CTest starts the costliest tests first, but a fresh build has no timings of its own:
# without these a run could end on one of them started last, the cores idle around it. Read by
# cmake/VeltoTestSuites.cmake (the suites added when CTest starts) and by ui/tests/CMakeLists.txt;
# a test not listed costs nothing and runs in its turn.
set(VELTO_TEST_COSTS
    devcloud.terminal_layout 96
    devcloud.terminal_layout.cramped.en 90
    devcloud.terminal_layout.cramped.ar 90
    ui.app.Shell/OverlayTapsTable 76
    ui.app.Tabs/ShellAtRest 54
    ui.app.quick.tst_order_held_strip 50
    devcloud.terminal_audit.floor.en.390x844 48
    devcloud.terminal_audit.floor.en.800x1280 48
    devcloud.terminal_audit.floor.en.1280x800 48
    devcloud.terminal_audit.floor.ar.390x844 48
    devcloud.terminal_audit.floor.ar.800x1280 48
    devcloud.terminal_audit.floor.ar.1280x800 48
    devcloud.terminal_layout.cart 45
    ui.check_includes 44
    ui.app.CheckoutThroughTheShell 36
    devcloud.terminal_day.ar 33
    devcloud.terminal_audit.sell.en.390 34
    devcloud.terminal_audit.sell.en.800 34
    devcloud.terminal_audit.sell.en.1280 34
    devcloud.terminal_audit.sell.ar.390 34
    devcloud.terminal_audit.sell.ar.800 34
    devcloud.terminal_audit.sell.ar.1280 34
    devcloud.terminal_day.en 32
    devcloud.terminal_audit.sell.more.en.390 30
    devcloud.terminal_audit.sell.more.en.800 30
    devcloud.terminal_audit.sell.more.en.1280 30
    devcloud.terminal_audit.sell.more.ar.390 30
    devcloud.terminal_audit.sell.more.ar.800 30
    devcloud.terminal_audit.sell.more.ar.1280 30
    ui.app.SellTab 29
    devcloud.terminal_language 28
    ui.app.TillScreensTest 27
    devcloud.terminal_points 25
    devcloud.terminal_numbers 25
    ui.app.FloorScreens 22
    ui.app.TillTabPagesTest 22
    ui.app.CloseTillScreenTest 22
    ui.app.QueueScreens 22
    devcloud.terminal_day.table.en 21
    devcloud.terminal_day.table.ar 21
    bridge.GeneratorTest 18
    ui.app.SellScreens 18
    lan.LanNamespaces 17
    ui.app.ChargeScreens 16
    ui.app.ControlsOverlap 15
    ui.app.SettingsScreens 15
    ui.app.HistoryScreens 14
    devcloud.terminal_stop 14
    core.PullKill 13
    ui.app.quick.tst_order_notes 12
    ui.app.ItemSheetsScreens 12
    devcloud.second_terminal 12
    lan.LanSyncKills 11
    ui.app.FloorThroughTheShell 11
    ui.app.BillScreens 11
    core.SignIn 11
    devcloud.terminal_floor 11
    ui.gallery.screens 11
    ui.app.ChargeRunnerTest 11
    devcloud.terminal_day.offline 11
    ui.app.TillTabTest 11
    ui.app.TabsInShell 10
    devcloud.terminal_run 10
    core.OutboxDrainKill 10)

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
