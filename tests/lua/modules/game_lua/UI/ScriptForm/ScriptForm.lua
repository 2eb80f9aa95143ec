-- The script of the Lua tests' form asset ScriptForm: each callback appends a line to the
-- global ScriptFormLog, and the form fades in as it opens.
local Form = {}
Form.__index = Form

local function log(line) ScriptFormLog[#ScriptFormLog + 1] = line end

function Form.New(logic)
  return setmetatable({ madeBy = logic }, Form)
end

function Form:CInit(logic)
  log("CInit")
  self.bar = logic:GetControl("Slider", "Bar")
  self.title = logic:GetControl("Text", "Title")
  self.go = logic:GetControl("ScaleButton", "Go")
end

function Form:CPreOpen(args)
  log("CPreOpen:" .. tostring(args and args.level))
  self.Controller:FadeIn(true)
end

function Form:OnOpenFadeDone() log("OnOpenFadeDone") end
function Form:CDepthChanged() log("CDepthChanged:" .. self.Controller.Depth) end
function Form:CClose(shutdown) log("CClose:" .. tostring(shutdown)) end
function Form:OnUpdate() self.updates = (self.updates or 0) + 1 end

return Form
