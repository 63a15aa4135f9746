-- Development update package: served signed by the local server's development key.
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
              ui = { "bg_gem", "container_1", "name", "price_bg", "price_txt" },
              icon = {
                { t = "_GROUP", y = 0, children = {
                  { t = "_IMG", path = "img/item/gem_2.png", scale = 0.27 },
                  { style = "glow" },
                  { style = "emitter", particle = "gemFlare" },
                } },
              },
            },
          },
        },
      },
    },
  },
}

function M:exec(monitor)
end

return M
