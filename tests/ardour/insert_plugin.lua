-- Loads the session, makes the take play as its file is (no region fades), puts one Velmor
-- in place of any earlier one and sets its controls by name, then exports the session
-- twice in this one run (into the folders first/ and second/ of VELMOR_EXPORT_DIR). Environment: VELMOR_SESSION_DIR, VELMOR_PLUGIN_TYPE (LV2 or VST3),
-- VELMOR_PLUGIN_ID, VELMOR_SETTINGS ("Name=value;..." in the plug-in's own units),
-- VELMOR_EXPORT_DIR, VELMOR_EXPORT_PRESET.
local dir = os.getenv ("VELMOR_SESSION_DIR")
local kind = os.getenv ("VELMOR_PLUGIN_TYPE")

AudioEngine:set_backend ("None (Dummy)", "", "")
local session = load_session (dir, "take")
assert (session, "no session")

local track = nil
for t in session:get_tracks ():iter () do
  track = t:to_track ()
end

-- The take was recorded on this track: disarm it and let it play from disk (armed, the track
-- listens to its input while the transport stands, and Ardour fades its output in over the
-- first 4096 frames of every start).
track:rec_enable_control ():set_value (0, PBD.GroupControlDisposition.NoGroup)
track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorDisk, PBD.GroupControlDisposition.NoGroup)

for region in track:playlist ():region_list ():iter () do
  local audio = region:to_audioregion ()
  audio:set_fade_in_active (false)
  audio:set_fade_out_active (false)
end

local old = track:nth_plugin (0)
if not old:isnil () then
  track:remove_processor (old, nil, true)
end

local type = kind == "VST3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
local processor = ARDOUR.LuaAPI.new_plugin (session, os.getenv ("VELMOR_PLUGIN_ID"), type, "")
assert (not processor:isnil (), "plug-in not found")
assert (track:add_processor_by_index (processor, 0, nil, true) == 0, "plug-in not added")

local insert = processor:to_insert ()
local plugin = insert:plugin (0)
local wanted = {}
for name, value in string.gmatch (os.getenv ("VELMOR_SETTINGS"), "([^=;]+)=([^;]+)") do
  wanted[name] = tonumber (value)
end

for port = 0, plugin:parameter_count () - 1 do
  local label = plugin:parameter_label (port)
  if plugin:parameter_is_input (port) and plugin:parameter_is_control (port) and wanted[label] ~= nil then
    local control = insert:to_automatable ():automation_control (
        Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, port), false)
    control:set_value (wanted[label], PBD.GroupControlDisposition.NoGroup)
    print ("SET " .. label .. " " .. control:get_value ())
    wanted[label] = nil
  end
end

for name, _ in pairs (wanted) do
  print ("MISSING " .. name)
end

ARDOUR.LuaAPI.usleep (200000)
print ("LATENCY " .. processor:signal_latency ())
session:save_state ("", false, false, false, false, false)

for _, name in ipairs ({ "first", "second" }) do
  local export = session:simple_export ()
  export:set_folder (os.getenv ("VELMOR_EXPORT_DIR") .. "/" .. name)
  export:set_name (name)
  assert (export:set_preset (os.getenv ("VELMOR_EXPORT_PRESET")), "no export preset")
  assert (export:run_export (), "export failed")
end

-- Out without closing the session: Ardour 7.3's interpreter now and then corrupts its heap while
-- it tears a session down (with its own plug-ins as well), after everything is written.
os.exit (0)
