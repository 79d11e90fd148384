// About window: the camcorder on seamless white, seen from the front left,
// its screen swung open.
#version 3.7;

global_settings {
  assumed_gamma 1.0
  max_trace_level 8
  radiosity {
    pretrace_start 0.08 pretrace_end 0.01
    count 100 nearest_count 8 error_bound 0.7
    recursion_limit 1 low_error_factor 0.5
    gray_threshold 0 minimum_reuse 0.015 brightness 1
    adc_bailout 0.01
  }
}

#declare Screen_Open = 90;
#include "camcorder.inc"

background { rgb 1 }

camera {
  location <-31, 23, 34>
  look_at <-0.6, 4.4, 0.6>
  angle 29
  right x * 1058 / 883
}

// large soft box overhead, slightly to the left
light_source {
  <-30, 110, 20>
  color rgb 0.8
  area_light <50, 0, 0>, <0, 0, 50>, 7, 7
  adaptive 1 jitter circular orient
}
// fill from the camera side, no shadow
light_source {
  <-60, 30, 90>
  color rgb 0.12
  shadowless
}

// seamless white sweep: a floor that saturates to white everywhere but in the shadow
plane {
  y, 0
  texture {
    pigment { rgb 1 }
    finish { ambient 0 diffuse 0.75 emission 0.5 }
  }
}

// studio around the set, seen only in the silver: bright above, greyer towards the horizon,
// a dark card behind the photographer for contrast
sphere {
  0, 600
  hollow
  texture {
    pigment { gradient y color_map { [0 rgb 0.45] [0.5 rgb 0.85] [1 rgb 1] } scale 600 }
    finish { ambient 0 diffuse 0 emission 0.55 }
  }
  no_image no_shadow
}
box {
  <-10, 0, -40>, <10, 45, -38>
  rotate y * -135
  translate <-70, 0, 75>
  texture { pigment { rgb 0.08 } finish { ambient 0 diffuse 0.6 } }
  no_image no_shadow
}

object { Camcorder }
