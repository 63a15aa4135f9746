-- The update package that the game server serves, signed with its key. Running it gives the package:
-- its version, per-language overrides of the configuration and the text table, and `exec`.
local M = {
  version = "201803240000",
  dversion = 1,
  update = {
    zh_tw = {
      _APP = {},
      translate = {
        _IAP = {
          product = {
            gem_pack_1 = {
              name = "測試寶石 x7",
              rs = "gem=8",
              limit = 0,
              android = { sku = "gem_pack_1", price = "59" },
              ios = { sku = "morvane.ios.gem_pack_1", price = "60" },
              ui = {
                { s = "bg_gem" },
                { s = "container_1" },
                { s = "name" },
                { s = "price_bg" },
                { s = "price_txt" },
              },
              icon = {
                { t = "_GROUP", y = 0, {
                  { t = "_IMG", texture = "img/item/gem_2.png", scale = 0.27 },
                  { s = "glow" },
                  { s = "emitter", particle = "gemFlare" },
                } },
              },
            },
          },
        },
      },
    },
  },
}

-- Applies nothing: this package only shows that a signed package arrives and runs.
function M:exec(monitor)
end

return M
